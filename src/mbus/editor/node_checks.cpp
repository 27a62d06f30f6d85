/*
 * Decides whether the contents of the editor's input fields may be stored, answering with the
 * number of a refusal text or 0. The fields arrive as text and are turned into numbers here, with
 * -1 standing for unreadable input. Each check returns at its first failure, so the order of the
 * tests settles which message the user sees. The node check ends by passing a wired address on to
 * the duplicate search.
 */
#include "mbus/editor/node_checks.h"

#include "app/converter_types.h"
#include "mbus/editor/mbus_lists.h"
#include "platform/rtl/strtoint.h"

namespace {

// Both bounds are inclusive, and 64-bit so that storage numbers fit too.
bool In(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

} // namespace

int Number_Or_Minus_One(const QString &text)
{
    int value = 0;
    // A typed "-1" looks the same as refused text; both fail, since the ranges tested here start
    // at 0 or 1.
    return TryStrToInt(text, value) ? value : -1;
}

int64_t Number64_Or_Minus_One(const QString &text)
{
    int64_t value = 0;
    return TryStrToInt64(text, value) ? value : -1;
}

int Check_Node_ID(int address, const std::vector<TNodo> &nodes, int selectedNode, int selectedVar, int converterType)
{
    for (int i = 0; i < int(nodes.size()); ++i) {
        const TNodo &node = nodes[size_t(i)];
        if (i == selectedNode) {
            // With the node itself selected its own address is no duplicate. With node 2 and one
            // of its variables selected, the address of node 2 gives 339 instead.
            if (selectedVar == -1)
                continue;   // the node being changed
            if (node.Address() == address)
                return 339;
            continue;
        }
        // In the wireless edition a wireless node does not block a wired address.
        if (converterType == converter::Wireless_MBus && node.Is_Wireless())
            continue;
        if (node.Address() == address)
            return 340;
    }
    return 0;
}

bool Check_Node_ID2(int address, int kind, const std::vector<TNodo> &nodes)
{
    // Only the same address with the same kind refuses: secondary 12 is free while 12 is used as a
    // primary address.
    for (const TNodo &node : nodes)
        if (node.Address() == address && node.Node_ID_Type == kind)
            return false;
    return true;
}

int Controllo_Dati_New_Nodo(const TNode_Input &input, const std::vector<TNodo> &nodes, int selectedNode,
                            int selectedVar, int converterType)
{
    // A disabled node is accepted without reading its other fields.
    if (!input.Enable)
        return 0;
    if (converterType == converter::Wireless_MBus && input.Wireless) {
        if (!In(Number_Or_Minus_One(input.wMBus_ManID), 0, 65535))
            return 1257;
        if (!In(Number_Or_Minus_One(input.wMBus_Ver), 0, 255))
            return 1259;
        if (!In(Number_Or_Minus_One(input.wMBus_DevType), 0, 255))
            return 1260;
        if (input.wMBus_En_Key)
            for (int k = 0; k < 16; ++k)
                if (!In(Number_Or_Minus_One(input.wMBus_Key[size_t(k)]), 0, 255))
                    return 1261 + k;
        return 0;
    }
    int address = 0;
    if (!input.Secondary_Chosen) {
        address = Number_Or_Minus_One(input.ID_Primary);
        if (!In(address, 0, 255))
            return 336;
    } else {
        address = Number_Or_Minus_One(input.ID_Secondary);
        if (!In(address, 0, 99999999))
            return 337;
    }
    return Check_Node_ID(address, nodes, selectedNode, selectedVar, converterType);
}

int Controllo_Dati_New_Var(const TVar_Input &input)
{
    // The upper limit is 2^32 - 1, too large for int, hence the 64-bit reading.
    if (!In(Number64_Or_Minus_One(input.Storage_Number), 0, 4294967295LL))
        return 327;
    if (!In(Number_Or_Minus_One(input.Tariff), 0, 1048575))
        return 328;
    // Length counts only for the variable-length dimension; otherwise its text may be anything.
    if (input.Dimension == mbus_lists::Dim_Variable_Length && !In(Number_Or_Minus_One(input.Length), 0, 191))
        return 329;
    if (!In(Number_Or_Minus_One(input.Position), 1, 100))
        return 330;
    if (!In(Number_Or_Minus_One(input.BACnet_EngUnit), 0, 65535))
        return 331;
    if (input.DataType_Shown && input.BACnet_DataType == mbus_lists::BACnet_Type_String
        && input.Dimension != mbus_lists::Dim_Variable_Length)
        return 332;
    if (input.Post_Operation > 0) {
        if (input.DataType_Shown) {
            if (input.BACnet_DataType != 0)
                return 333;
        } else {
            // This compares list indexes, so the order of the data types matters: every type from
            // ToD_Time_Point on refuses a post operation, and only those before it reach the VIFE
            // test.
            if (input.Type_Of_Data >= mbus_lists::ToD_Time_Point)
                return 334;
            if (input.Type_Of_Data == mbus_lists::ToD_Type_In_VIFE && VIFE_Refuses_PostOpe(input.VIFE))
                return 335;
        }
    }
    return 0;
}
