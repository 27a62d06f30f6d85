#pragma once

// A form with every drop-down family control of the editors: a drop-down
// list (a list box in the pop-up; Up and Down choose while it is open), a
// money edit, spin edits for numbers, dates and times, an edit with a
// button, a unit edit and a flat date picker in the metro look, plus a
// Cancel button.
//
//     TDropDownDemo demo = CreateDropDownDemoForm();
//     demo.List->ShowDropDown();

class TForm;
class TLabel;
class TLoomCustomDropDown;
class TListBox;

struct TDropDownDemo
{
    TForm *Form = nullptr;
    TLoomCustomDropDown *List = nullptr;     // the drop-down list
    TListBox *Items = nullptr;               // its list in the pop-up
};

TDropDownDemo CreateDropDownDemo();
// The caption label left of a demo control whose top is `top`.
TLabel *DemoCaption(TForm *form, const char *text, int top, int width = 110);
TForm *CreateDropDownDemoForm();
