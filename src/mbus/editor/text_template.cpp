/*
 * Turns the semicolon text of device templates into structures. The import reads a file as UTF-8
 * and splits it into lines. A small state machine then looks for headings, and while a template is
 * open it hands the lines in between to the variable parser. Nothing is kept between calls, and
 * bad numbers fall back to defaults instead of failing the import.
 */
#include "mbus/editor/text_template.h"

#include "platform/rtl/strtoint.h"

#include <QFile>

namespace {

const QString kHead = QStringLiteral("NOME TEMPLATE =");

bool Is_Head(const QString &line) { return line.toUpper().startsWith(kHead); }

// Expects a line that Is_Head accepted, as it cuts by the heading's length: "Nome Template = Meter
// A; old" gives "Meter A".
QString Name_Of(const QString &line)
{
    QString name = line.mid(kHead.size()).trimmed();
    const int semi = name.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        name = name.left(semi).trimmed();
    return name;
}

} // namespace

// Fields are taken by position, and those absent at the end keep the defaults of the struct:
// ";2;5;4" gives frame 2, position 5, dimension 4.
TMBusVariable Parse_Template_Variable(const QString &line)
{
    TMBusVariable v;
    QString rest = line.mid(1).trimmed();
    QStringList fields;
    // Each field is cut at the next ";"; the last is the rest of the line.
    while (true) {
        const int semi = rest.indexOf(QLatin1Char(';'));
        if (semi < 0) {
            fields << rest;
            break;
        }
        fields << rest.left(semi).trimmed();
        rest = rest.mid(semi + 1).trimmed();
        // A closing ";" adds no empty field, so ";3;" counts one field, not two.
        if (rest.isEmpty())
            break;
    }
    auto field = [&fields](int i, bool &present) {
        present = i < fields.size();
        return present ? fields[i] : QString();
    };
    bool has = false;
    const QString f1 = field(0, has);
    if (!has)
        return v;
    // The flag must be set before the later fields, because a header variable takes its place from
    // field 4 and the others take theirs from field 2; the unused one becomes 0.
    if (f1.startsWith(QLatin1String("HEADER"))) {
        v.fHeader_Frame = true;
        v.fFrame = 0;
    } else {
        v.fFrame = StrToIntDef(f1, 0);
    }
    const QString f2 = field(1, has);
    if (has)
        v.fPosition = v.fHeader_Frame ? 0 : StrToIntDef(f2, 0);
    const QString f3 = field(2, has);
    if (has)
        v.fDimension = StrToIntDef(f3, 1);
    const QString f4 = field(3, has);
    if (has)
        v.fPosition_Data = v.fHeader_Frame ? StrToIntDef(f4, 0) : 0;
    const QString f5 = field(4, has);
    if (has)
        v.fCustomer_Spec = StrToIntDef(f5, 0) != 0;
    // Read before fields 7 and 8: the write frame and its length are kept only for a writable
    // variable.
    const QString f6 = field(5, has);
    if (has)
        v.fReadWrite = StrToIntDef(f6, 0) != 0;
    const QString f7 = field(6, has);
    if (has)
        v.fFrame_Write = v.fReadWrite ? f7 : QString();
    const QString f8 = field(7, has);
    if (has)
        v.fFrameW_Len = v.fReadWrite ? StrToIntDef(f8, 0) : 0;
    const QString f9 = field(8, has);
    if (has)
        v.fDev_Instance = StrToIntDef(f9, 0);
    const QString f10 = field(9, has);
    if (has)
        v.fObject_Type = StrToIntDef(f10, 0);
    const QString f11 = field(10, has);
    if (has)
        v.fObject_Inst = StrToIntDef(f11, 0);
    const QString f12 = field(11, has);
    if (has)
        v.fObject_Name = f12;
    const QString f13 = field(12, has);
    if (has)
        v.fDescription = f13;
    const QString f14 = field(13, has);
    if (has)
        v.fUnits = StrToIntDef(f14, 0);
    const QString f15 = field(14, has);
    if (has)
        v.fPost_Ope = StrToIntDef(f15, 0);
    return v;
}

std::vector<TDevice_MBus> Parse_Devices_Template(const QStringList &lines)
{
    std::vector<TDevice_MBus> found;
    bool open = false;
    TDevice_MBus current;
    // Resetting the current template here keeps its variables from leaking into the next one.
    auto close = [&] {
        if (open && !current.MBusVars.empty())
            found.push_back(current);
        open = false;
        current = TDevice_MBus();
    };
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!open) {
            if (Is_Head(line)) {
                open = true;
                current.fDescription = Name_Of(line);
            }
            continue;
        }
        // Tested before the variable branch, since variable lines start with ";" too.
        if (line.startsWith(QLatin1String(";;;"))) {
            close();
            continue;
        }
        // A new heading also ends the template before it, so the ";;;" line may be left out.
        if (Is_Head(line)) {
            close();
            open = true;
            current.fDescription = Name_Of(line);
            continue;
        }
        current.MBusVars.push_back(Parse_Template_Variable(line));
    }
    // The end of the text closes the last template in the same way.
    close();
    return found;
}

std::vector<TDevice_MBus> Import_Devices_Template(const QString &fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The break that ends the last line starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return Parse_Devices_Template(lines);
}
