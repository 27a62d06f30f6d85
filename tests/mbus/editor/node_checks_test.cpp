// The checks that run before a node or a variable is stored.

#include "app/converter_types.h"
#include "mbus/editor/node_checks.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Both addresses get filled, and kind says which one the node uses: 0 the primary, 1 the
// secondary. So Wired(1, 5, 1) occupies 5, and Wired(7, 1, 0) occupies 7.
TNodo Wired(int primary, int secondary, int kind)
{
    TNodo n;
    n.Node_ID_Primary = primary;
    n.Node_ID_Secondary = secondary;
    n.Node_ID_Type = kind;
    // 1 stands for a wired node; the wireless test overwrites it with 0.
    n.MBus_Type = 1;
    return n;
}

// The address stays text as typed, so the check has to parse it. The secondary is a valid filler,
// and a refusal can come only from the address under test.
TNode_Input Primary(const QString &address)
{
    TNode_Input in;
    in.ID_Primary = address;
    in.ID_Secondary = QStringLiteral("1");
    return in;
}

// Passes the checks as it stands, so a case that changes one field shows the effect of that field
// alone.
TVar_Input Good_Var()
{
    TVar_Input in;
    in.Storage_Number = QStringLiteral("0");
    in.Tariff = QStringLiteral("0");
    in.Length = QStringLiteral("0");
    in.Position = QStringLiteral("1");
    in.BACnet_EngUnit = QStringLiteral("95");
    return in;
}

} // namespace

TEST(NodeChecks, AddressRangesAndDuplicates)
{
    // Index 0 occupies 5 and index 1 occupies 7; the two 1s belong to addresses not in use. The
    // two numbers passed after the list are the selected node and the selected variable, -1 for
    // none.
    const std::vector<TNodo> net = {Wired(1, 5, 1), Wired(7, 1, 0)};
    const int type = converter::MBus;
    // A new primary 5 collides with a node whose secondary address 5 is in use: the kind plays no part.
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("5")), net, -1, -1, type), 340);
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("6")), net, -1, -1, type), 0);
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("256")), net, -1, -1, type), 336);
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("abc")), net, -1, -1, type), 336);
    // The $ prefix makes it hexadecimal: $FF is 255, the last value before the refused 256.
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("$FF")), net, -1, -1, type), 0);
    TNode_Input secondary = Primary(QStringLiteral("1"));
    secondary.Secondary_Chosen = true;
    // Nine digits, one more than a secondary address holds; the refusal has its own code, 337.
    secondary.ID_Secondary = QStringLiteral("100000000");
    EXPECT_EQ(Controllo_Dati_New_Nodo(secondary, net, -1, -1, type), 337);
    // Changing node 1 keeps its own address; adding while one of its variables is selected does not.
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("7")), net, 1, -1, type), 0);
    // With variable 0 selected, node 1 is compared like the others, and its own 7 collides. A
    // primary in use gives 339, a secondary in use 340.
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("7")), net, 1, 0, type), 339);
    // A disabled node passes without checks.
    TNode_Input off = Primary(QStringLiteral("300"));
    // An enabled node would be refused for 300, so the 0 shows that the range check is skipped as
    // well.
    off.Enable = false;
    EXPECT_EQ(Controllo_Dati_New_Nodo(off, net, -1, -1, type), 0);
}

TEST(NodeChecks, WirelessNodes)
{
    TNodo scanned = Wired(1, 1, 0);
    scanned.MBus_Type = 0;
    const std::vector<TNodo> net = {scanned};
    // A wired node may share the address of a wireless one.
    EXPECT_EQ(Controllo_Dati_New_Nodo(Primary(QStringLiteral("1")), net, -1, -1, converter::Wireless_MBus), 0);
    // ...but the paste check counts every node of the kind.
    EXPECT_FALSE(Check_Node_ID2(1, 0, net));
    // True means the address is free. Unlike the check of a new node, this one goes by kind: the
    // node uses its primary 1, so a secondary 1 is still free.
    EXPECT_TRUE(Check_Node_ID2(1, 1, net));

    TNode_Input w;
    w.Wireless = true;
    // Above 65535, the most that 16 bits hold; 0xFFFF further down is exactly that limit and
    // passes.
    w.wMBus_ManID = QStringLiteral("70000");
    w.wMBus_Ver = w.wMBus_DevType = QStringLiteral("0");
    for (auto &k : w.wMBus_Key)
        k = QStringLiteral("0");
    EXPECT_EQ(Controllo_Dati_New_Nodo(w, net, -1, -1, converter::Wireless_MBus), 1257);
    w.wMBus_ManID = QStringLiteral("0xFFFF");
    w.wMBus_Key[2] = QStringLiteral("256");
    EXPECT_EQ(Controllo_Dati_New_Nodo(w, net, -1, -1, converter::Wireless_MBus), 0);   // key off: not checked
    w.wMBus_En_Key = true;
    EXPECT_EQ(Controllo_Dati_New_Nodo(w, net, -1, -1, converter::Wireless_MBus), 1263);
    // The bad key byte is still there, yet the answer is 1259 and no longer 1263: the version is
    // checked before the key.
    w.wMBus_Ver = QStringLiteral("256");
    EXPECT_EQ(Controllo_Dati_New_Nodo(w, net, -1, -1, converter::Wireless_MBus), 1259);
}

TEST(NodeChecks, VariableChecksInOrder)
{
    struct Case
    {
        const char *what;
        std::function<void(TVar_Input &)> change;
        int refusal;
    };
    // The limits come in pairs: 4294967295 passes and one more is refused; 0xFFFFF is 1048575, and
    // 1048576 is refused. Dimension 7 is the variable length, which is why a Length of 500 goes
    // unnoticed without it.
    const Case cases[] = {
        {"storage max", [](TVar_Input &v) { v.Storage_Number = QStringLiteral("4294967295"); }, 0},
        {"storage over", [](TVar_Input &v) { v.Storage_Number = QStringLiteral("4294967296"); }, 327},
        {"tariff hex max", [](TVar_Input &v) { v.Tariff = QStringLiteral("0xFFFFF"); }, 0},
        {"tariff over", [](TVar_Input &v) { v.Tariff = QStringLiteral("1048576"); }, 328},
        {"length only for variable length", [](TVar_Input &v) { v.Length = QStringLiteral("500"); }, 0},
        {"length over", [](TVar_Input &v) { v.Length = QStringLiteral("192"); v.Dimension = 7; }, 329},
        {"position 0 on a by-type page", [](TVar_Input &v) { v.Position = QStringLiteral("0"); }, 330},
        {"unit empty", [](TVar_Input &v) { v.BACnet_EngUnit.clear(); }, 331},
        {"string needs variable length",
         [](TVar_Input &v) { v.DataType_Shown = true; v.BACnet_DataType = 3; v.Dimension = 2; }, 332},
        {"post operation only for analog input",
         [](TVar_Input &v) { v.DataType_Shown = true; v.BACnet_DataType = 2; v.Post_Operation = 1; }, 333},
        {"post operation with On Time", [](TVar_Input &v) { v.Type_Of_Data = 4; v.Post_Operation = 1; }, 0},
        {"post operation with Time Point", [](TVar_Input &v) { v.Type_Of_Data = 20; v.Post_Operation = 1; }, 334},
        {"VIFE Volts", [](TVar_Input &v) { v.Type_Of_Data = 19; v.VIFE = 38; v.Post_Operation = 1; }, 0},
        {"VIFE per second", [](TVar_Input &v) { v.Type_Of_Data = 19; v.VIFE = 70; v.Post_Operation = 1; }, 335},
        {"VIFE not selected", [](TVar_Input &v) { v.Type_Of_Data = 19; v.VIFE = 0; v.Post_Operation = 1; }, 335},
    };
    for (const Case &c : cases) {
        // A fresh input for each case, or an earlier change would cause the refusal of a later
        // one.
        TVar_Input in = Good_Var();
        c.change(in);
        EXPECT_EQ(Controllo_Dati_New_Var(in), c.refusal) << c.what;
    }
}
