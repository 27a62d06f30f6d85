#pragma once

// The Set Communication dialog: the general communication parameters of the
// project (ParGen.xml) for the converter type of the program.
//
// The controls are named after the members of TParGen_Values (one control per
// member); the dialog moves the values between the two, and leaves reading,
// writing, checking and stacking the boxes to the data layer:
//  - every showing reads ParGen.xml (no file: the defaults) and clears the
//    change flag; a file that cannot be parsed is reported and the dialog
//    closes at once, so the damaged file is never written over;
//  - OK checks the values (the first refusal is shown, nothing is written),
//    then writes the whole file and closes with mrOk;
//  - Cancel asks before discarding changes.

#include "platform/ui/form_on_demand.h"
#include "app/project/pargen_layout.h"
#include "app/project/pargen_values.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QHash>
#include <array>
#include <optional>
#include <vector>

class TPbButton;

class TFParGen : public TForm
{
public:
    explicit TFParGen(TComponent *owner);
    ~TFParGen() override;

    // Puts the texts of the current language on the dialog.
    void Set_Lang();

    // ---- handlers (wired to the controls; tests may call them as the controls do)
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormActivate(TObject *Sender);
    void Btn_OK_Click(TObject *Sender);
    void Btn_Cancel_Click(TObject *Sender);
    // Leaving without OK: after a change, asks whether to drop it; true to go.
    bool Confirm_Discard();
    void On_Change(TObject *Sender);        // every edit and combo
    void On_Click(TObject *Sender);         // every check box
    void Octet_KeyPress(TObject *Sender, QChar &Key);   // the 84 address-octet edits
    void Btn_GB_Collapse(TObject *Sender);  // the fold buttons
    void Btn_GB_Expande(TObject *Sender);   // the unfold buttons

    // Lays the form out for the converter type, the choices shown and the folding.
    void RePosition_Objects();
    // The PROFINET output size counted from the project's M-Bus devices.
    int Used_Bytes_Configuration() const;

    // True once anything was changed since the values were loaded.
    bool Is_Change() const { return FIs_Change; }

    // The values the controls hold now.
    TParGen_Values Values() const;
    // The control of the dialog named `name`; nullptr when there is none.
    TControl *Find_Control(const QString &name) const;
    TGroupBox *Box(TParGen_Box box) const { return FBoxes[size_t(box)]; }
    TPbButton *Fold_Button(TParGen_Box box) const { return FFold[size_t(box)]; }
    TPbButton *Unfold_Button(TParGen_Box box) const { return FUnfold[size_t(box)]; }
    const TParGen_Arrangement &Arrangement() const { return FArrangement; }

    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;

private:
    // A caption: the entry of the text table (set by Set_Lang) or a fixed text.
    struct TText
    {
        TText(int index) : Index(index) {}
        TText(const char16_t *design) : Design(design) {}
        int Index = -1;
        const char16_t *Design = u"";
    };

    void Create_Controls();
    void Create_Box_Contents();
    TGroupBox *New_Box(TParGen_Box box);
    void Register(TControl *control, const TText &text);
    TLabel *New_Label(TWinControl *parent, const char *name, int left, int top, const TText &text);
    TEdit *New_Edit(TWinControl *parent, const char *name, int left, int top, int width, int maxLength = 0);
    // A list of the dialog, with its items for the converter type.
    TComboBox *New_Combo(TWinControl *parent, const char *name, int left, int top, int width);
    TCheckBox *New_Check(TWinControl *parent, const char *name, int left, int top, int width, const TText &text);
    // A row of a box: the label at left 16 (3 pixels below the input's top) and the input.
    TEdit *Edit_Row(TWinControl *parent, const char *label, const TText &text, const char *edit, int top,
                    bool wide, int maxLength = 0);
    TComboBox *Combo_Row(TWinControl *parent, const char *label, const TText &text, const char *combo, int top,
                         bool wide);
    void Address_Block(TWinControl *parent, const QString &prefix, const QString &suffix, const char *ipLabel,
                       const TText &ipText, const char *smLabel, const TText &smText, const char *gatCheck,
                       const TText &gatText);

    void Values_To_Controls(const TParGen_Values &values);
    void Apply(const TParGen_Arrangement &a);
    void Show_Control(const char16_t *name, bool shown);
    std::optional<TParGen_Box> Box_Of_Button(TObject *sender) const;
    void Show_Error(const QString &text) const;
    void Focus_First_Field();

    QHash<QString, TControl *> FControls;
    std::vector<std::pair<TControl *, int>> FTexts;   // captions from the text table
    std::array<TGroupBox *, ParGen_Box_Count> FBoxes{};
    std::array<TPbButton *, ParGen_Box_Count> FFold{};
    std::array<TPbButton *, ParGen_Box_Count> FUnfold{};
    TParGen_Layout FLayout;
    TParGen_Arrangement FArrangement;
    bool FIs_Change = false;
    int FLoading = 0;   // values are being put into the controls: their events only mark a change
};

extern TFormOnDemand<TFParGen> FParGen;
