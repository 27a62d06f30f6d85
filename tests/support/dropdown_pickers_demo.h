#pragma once

// A form with the list drop-downs of the editors: a detail list, a colour
// picker, an image picker and a grid drop-down (a table of fruits in its
// pop-up; typing in the open table finds a row), plus a Cancel button.
//
//     TPickersDemo demo = CreatePickersDemo();
//     demo.Grid->ShowDropDown();

class TForm;
class TCustomLoomGridDropDown;
class TLoomDetailDropDown;
class TLoomColorPickerDropDown;

struct TPickersDemo
{
    TForm *Form = nullptr;
    TCustomLoomGridDropDown *Grid = nullptr;
    TLoomDetailDropDown *Detail = nullptr;
    TLoomColorPickerDropDown *Color = nullptr;
};

TPickersDemo CreatePickersDemo();
TForm *CreatePickersDemoForm();
