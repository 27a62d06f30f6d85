#include "app/texts/lang_table.h"

#include "app/shared_state.h"
#include "platform/rtl/stringlist.h"

#include <iterator>
#include <string>

namespace {
#include "app/texts/default_texts.inc"

void Append(const char16_t *const *texts, int count)
{
    // The texts are constants of the program: the strings refer to them
    // instead of copying them (a change to one copies it then).
    for (int i = 0; i < count; ++i)
        Lang_Strings->Add(QString::fromRawData(reinterpret_cast<const QChar *>(texts[i]),
                                               qsizetype(std::char_traits<char16_t>::length(texts[i]))));
}
} // namespace

void Set_Default_Texts()
{
    Create_Shared_Lists();
    Lang_Strings->BeginUpdate();
    Lang_Strings->Clear();
    Lang_Strings->SetCapacity(int(std::size(Default_Texts_1) + std::size(Default_Texts_2)));
    Append(Default_Texts_1, int(std::size(Default_Texts_1)));
    Set_Default_Texts_2();
    Lang_Strings->EndUpdate();
}

void Set_Default_Texts_2()
{
    Append(Default_Texts_2, int(std::size(Default_Texts_2)));
    Lang_Count = Lang_Table_Size;
}

QString Lang_Text(int index)
{
    if (!Lang_Strings || index < 0 || index >= Lang_Strings->Count())
        return QString();
    return Lang_Strings->Get(index);
}
