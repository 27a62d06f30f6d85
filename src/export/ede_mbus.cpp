// The point lists of the M-Bus editions: the objects of the M-Bus image
// (types 1 and 21) and of the template edition's banks (type 1001). Both take
// the objects, their types and their instances from the image builders, so
// the list names exactly the objects the device serves, numbered as the
// device numbers them (an object's place among the objects of its type).

#include "app/converter_types.h"
#include "app/project/project_values.h"
#include "export/ede_file.h"
#include "image/build/image_build.h"
#include "image/build/project_files.h"
#include "image/mbus/mbus_gen2_image.h"
#include "image/mbus/mbus_rv_image.h"

#include <algorithm>
#include <tuple>

namespace ede {

namespace {

image::TImageSources Image_Sources(const TEDESources &s)
{
    image::TImageSources i;
    i.Converter_Type = s.Converter_Type;
    i.ParGen_File = s.ParGen_File;
    i.MBus_File = s.MBus_File;
    i.MBus_Custom_RV_File = s.MBus_Custom_RV_File;
    i.Template_Folder = s.Template_Folder;
    return i;
}

// BACnet object type numbers of the M-Bus object groups.
int MBus_Type_Number(int typeIndex)
{
    switch (typeIndex) {
    case image::MBus_AI: return 0;
    case image::MBus_DTV: return 44;
    case image::MBus_PIV: return 48;
    case image::MBus_CSV: return 40;
    default: return 19; // the device objects are multi-state values in the image
    }
}

} // namespace

QString EDE_Node_Key(int idType, uint32_t id, bool wireless, uint32_t wMBusAdd)
{
    if (wireless)
        return QStringLiteral("W-") + QString::number(wMBusAdd, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    return (idType != 0 ? QStringLiteral("S-") : QStringLiteral("P-")) + QString::number(id);
}

void TEDEExport::Load_Device_Instance(bool mstpChoices)
{
    EDE_Device_Instance.clear();
    EDE_Desc_32_Chars = false;
    // A file the dialog would not load is refused here in its words.
    Check_ParGen_Loads(FSources.ParGen_File, FSources.Converter_Type);
    image::TProjectFiles files;
    const TParGenFile pg(files.Open(FSources.ParGen_File), FSources.ParGen_File, FSources.Converter_Type);
    if (!pg.Exists())
        return;
    const int bacnetType = pg.Int("BACnet_Type", 0);
    const char *element = mstpChoices && (bacnetType == 1 || bacnetType == 2) ? "BACnet_Ser_DEV_IDE" : "BACnet_DEV_IDE";
    if (pg.Has(element)) {
        const QString text = pg.Text(element, QString());
        // Written as the file holds it. A text that is no device instance
        // stops the export only when the Set Communication dialog refuses
        // the file too: what the dialog saves, the export takes.
        if (Dialog_Refuses_ParGen(FSources.ParGen_File, FSources.Converter_Type))
            Checked_Field(FSources.ParGen_File, QLatin1String(element), QLatin1String(element), text, 0, 4194303);
        EDE_Device_Instance = text;
    }
    EDE_Desc_32_Chars = pg.Flag("BACnet_Desc_Chars_Limit");
}

void TEDEExport::Build_EDE_Objects_MBus()
{
    EDE_Objects.clear();
    Load_Device_Instance(true);

    image::TImageBuild build(Image_Sources(FSources));
    image::TMBusGen2Image mbus(build);
    mbus.Make_Objects_Only();

    // Node by node, wired nodes first; each node's state, identification and
    // variables in order; the device objects last.
    std::vector<const image::TMBus_Object *> objects;
    for (const image::TMBus_Object &o : mbus.Objects->Objects())
        objects.push_back(&o);
    auto rank = [](const image::TMBus_Object *o) {
        return std::make_tuple(o->Node < 0 ? 2 : o->Wireless ? 1 : 0, o->Node, o->Slot);
    };
    std::stable_sort(objects.begin(), objects.end(),
                     [&](const image::TMBus_Object *a, const image::TMBus_Object *b) { return rank(a) < rank(b); });

    for (const image::TMBus_Object *o : objects) {
        TBACnet_EDE_Obj row;
        row.DevObjInstance = EDE_Device_Instance;
        row.ObjectName = o->Node < 0 ? o->Full_Name : o->Name;
        row.ObjectType = QString::number(MBus_Type_Number(o->Type_Index));
        row.ObjectInstance = QString::number(o->Instance);
        if (o->Node < 0) {
            row.Keyname = EDE_Device_Instance + QLatin1Char('_') + row.ObjectName + QLatin1Char('_') + row.ObjectInstance;
        } else {
            const auto &nodes = o->Wireless ? mbus.Network.wMBus_Nodes : mbus.Network.MBus_Nodes;
            const image::TMBus_Nodo &n = nodes[std::size_t(o->Node)];
            row.Keyname = EDE_Device_Instance + QLatin1Char('_') + EDE_Node_Key(n.ID_Type, n.ID, n.Wireless, n.ID)
                          + QLatin1Char('_') + row.ObjectName + QLatin1Char('_') + row.ObjectInstance;
        }
        row.Description = row.ObjectName;
        row.UnitCode = QString::number(o->Entry.Eng_Unit);
        EDE_Objects.push_back(std::move(row));
    }
}

void TEDEExport::Build_EDE_Objects_Templates()
{
    EDE_Objects.clear();
    Load_Device_Instance(false);

    image::TImageBuild build(Image_Sources(FSources));
    image::TRVImage rv(build);
    rv.Read_Objects_Only();
    for (std::size_t h = 0; h < rv.Objects_RV_List.size(); ++h) {
        const image::TVar_BACnet &o = rv.Objects_RV_List[h];
        // Objects of a type the device does not count get no record there.
        if (image::RV_Count_Index(o.NoBank_ObjType) < 0)
            continue;
        TBACnet_EDE_Obj row;
        row.DevObjInstance = EDE_Device_Instance;
        row.ObjectName = o.ObjectName;
        row.ObjectType = QString::number(o.NoBank_ObjType);
        row.ObjectInstance = QString::number(o.Instance);
        if (h == 0)
            row.Keyname = EDE_Device_Instance + QStringLiteral("_QZB_Reset_Converter_") + row.ObjectInstance;
        else
            row.Keyname = EDE_Device_Instance + QLatin1Char('_') + o.Node_Key + QLatin1Char('_') + row.ObjectName
                          + QLatin1Char('_') + row.ObjectInstance;
        row.Description = o.Description;
        row.UnitCode = QString::number(o.Units);
        EDE_Objects.push_back(std::move(row));
    }
}

} // namespace ede
