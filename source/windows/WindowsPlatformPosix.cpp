#include "WindowsPlatform.h"

#include <unistd.h>

namespace
{
/** The nearest answers on Linux and macOS, where no editor asks for them yet.
    Neither system has one DPI for all windows, so the answer is the unscaled
    one and a window sized from it keeps its pixel size. */
class PosixPlatform final : public WindowsPlatform
{
public:
    unsigned int systemDpi() const override { return kUnscaledDpi; }

    juce::String temporaryFolder() const override
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
    }

    juce::uint32 currentProcessId() const override { return static_cast<juce::uint32> (getpid()); }
};
} // namespace

const WindowsPlatform& WindowsPlatform::system()
{
    static const PosixPlatform platform;
    return platform;
}
