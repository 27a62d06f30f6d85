#pragma once

// The dialog that opens an existing project: lists the project folders and
// preselects the open project (or the first one).

#include "platform/ui/form_on_demand.h"
#include "platform/ui/form.h"

#include <QString>
#include <QStringList>

class TLabel;
class TListBox;
class TPanel;
class TPbButton;

class TFOpenConf : public TForm
{
public:
    explicit TFOpenConf(TComponent *owner);
    ~TFOpenConf() override;

    // The project folders found at the last showing, in list order.
    QStringList Conf_List;
    // The chosen folder name.
    QString Name_Conf;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void Set_Lang();
    // Rebuilds Conf_List from the projects folder.
    void Load_Existing_Configuration();
    // Index of `name` in Conf_List regardless of case, or -1.
    int Search_Open_Conf(const QString &name) const;
    void ListBox1Click(TObject *Sender);

    TPanel *P_Title = nullptr;
    TLabel *L_SW_Code = nullptr;
    TLabel *L_SW_Desc = nullptr;
    TLabel *Label1 = nullptr;
    TListBox *ListBox1 = nullptr;
    TPbButton *Btn_OK = nullptr;
    TPbButton *Btn_Cancel = nullptr;
};

extern TFormOnDemand<TFOpenConf> FOpenConf;
