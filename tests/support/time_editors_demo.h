#pragma once

// A form with the time and number drop-downs of the editors: a calculator, a
// time picker (the analog clock in its pop-up), a track bar, a memo, a date
// and time picker with its time part, and an analog clock on the form itself
// set to 10:20.
//
//     TTimeEditorsDemo demo = CreateTimeEditorsDemo();
//     demo.Clock->MinuteAtPoint(x, y);

class TForm;
class TLoomWatch;
class TLoomCalculatorDropdown;
class TLoomTimePickerDropDown;

struct TTimeEditorsDemo
{
    TForm *Form = nullptr;
    TLoomWatch *Clock = nullptr;
    TLoomCalculatorDropdown *Calculator = nullptr;
    TLoomTimePickerDropDown *TimePicker = nullptr;
};

TTimeEditorsDemo CreateTimeEditorsDemo();
TForm *CreateTimeEditorsDemoForm();
