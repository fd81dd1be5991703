#include "WindowsPlatform.h"

#include <windows.h>

#include <iterator>

namespace
{
/** Asks Windows itself; compiled only in Windows builds. */
class Win32Platform final : public WindowsPlatform
{
public:
    unsigned int systemDpi() const override { return GetDpiForSystem(); }

    juce::String temporaryFolder() const override
    {
        wchar_t path[MAX_PATH + 1] {}; // the longest answer the call documents
        const auto length = GetTempPathW (static_cast<DWORD> (std::size (path)), path);

        // 0 is a failure; a length beyond the buffer means the path did not fit.
        if (length == 0 || length >= std::size (path))
            return {};

        return juce::String (path, static_cast<size_t> (length));
    }

    juce::uint32 currentProcessId() const override { return static_cast<juce::uint32> (GetCurrentProcessId()); }
};
} // namespace

const WindowsPlatform& WindowsPlatform::system()
{
    static const Win32Platform platform;
    return platform;
}
