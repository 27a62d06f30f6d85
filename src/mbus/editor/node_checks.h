#pragma once

// The checks the network editor runs before it stores a node or a variable.
// They work on the texts and choices of the input fields, so they need no
// window; each answers the index of the text of its refusal, 0 when the input
// passes. Numbers are read with the program's integer rule; a text it refuses
// counts as -1 and so fails every range.

#include "mbus/editor/mbus_network.h"

#include <QString>
#include <array>
#include <vector>

// What the Nodes page holds.
struct TNode_Input
{
    bool Enable = true;
    QString ID_Primary;
    QString ID_Secondary;
    bool Secondary_Chosen = false;
    bool Wireless = false;           // wireless edition with "wM-Bus" chosen
    QString wMBus_ManID;
    QString wMBus_Ver;
    QString wMBus_DevType;
    bool wMBus_En_Key = false;
    std::array<QString, 16> wMBus_Key;
};

// What the Variables page holds.
struct TVar_Input
{
    QString Storage_Number;
    QString Tariff;
    QString Length;
    QString Position;
    QString BACnet_EngUnit;
    int Dimension = 0;
    bool DataType_Shown = false;     // the page lists variables by position
    int BACnet_DataType = 0;
    int Post_Operation = 0;
    int Type_Of_Data = 0;
    int VIFE = 0;
};

// The integer rule with -1 for a text it refuses.
int Number_Or_Minus_One(const QString &text);
int64_t Number64_Or_Minus_One(const QString &text);

// Duplicate address of a node being added or changed. `selectedNode` and
// `selectedVar` are the editor's selection (-1 for none). Answers 0, 339 (the
// selected node's own address while one of its variables is selected) or 340.
int Check_Node_ID(int address, const std::vector<TNodo> &nodes, int selectedNode, int selectedVar, int converterType);

// The address check of a pasted node: kind and address must both differ from
// every node's. True when the address is free.
bool Check_Node_ID2(int address, int kind, const std::vector<TNodo> &nodes);

// The node check: 0, or 336, 337, 339, 340, 1257, 1259, 1260, 1261..1276.
int Controllo_Dati_New_Nodo(const TNode_Input &input, const std::vector<TNodo> &nodes, int selectedNode,
                            int selectedVar, int converterType);

// The variable check: 0, or 327..335.
int Controllo_Dati_New_Var(const TVar_Input &input);
