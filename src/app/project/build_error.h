#pragma once

#include "platform/rtl/exceptions.h"

// A configuration image that cannot be built as the project describes it: a
// table with more rows than its section in the image holds, a number of a
// project file that its field in the image cannot hold, or a section that
// would run past its bank. The build stops and no bank file is written.
// The message is complete English text; TextIndex names the entry of the text
// table that replaces it in other languages, or -1 when there is none.
class EImageBuildError : public Exception
{
public:
    explicit EImageBuildError(const QString &message, int textIndex = -1)
        : Exception(message), FTextIndex(textIndex)
    {
    }
    int TextIndex() const { return FTextIndex; }

private:
    int FTextIndex;
};
