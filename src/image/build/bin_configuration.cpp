#include "image/build/bin_configuration.h"

#include "app/project/build_error.h"
#include "app/shared_state.h"
#include "image/build/image_build.h"

#include <optional>

namespace {

// The image the last successful build finished, waiting to be written. It is
// dropped before every build, so a failed build can never hand the banks of
// an earlier one to Save_Bin_Files.
std::optional<image::TBinImage> Pending_Image;

} // namespace

void Create_Bin_Configuration()
{
    Pending_Image.reset();
    Pending_Image = image::Build_Bin_Image(image::TImageSources::From_Shared_State());
}

void Save_Bin_Files()
{
    if (!Pending_Image) {
        if (image::Has_Image_Builder(Converter_Type))
            throw EImageBuildError(QStringLiteral("The configuration image has not been built."));
        return;
    }
    if (Pending_Image->Files.empty())
        return;
    if (Project_Folder.isEmpty())
        throw EFileError(QStringLiteral("No project is open: the bank files cannot be written."));
    image::Write_Bank_Files(Project_Folder + QStringLiteral("/bin"), *Pending_Image);
}
