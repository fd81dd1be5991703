#pragma once

#include "windows/WindowsPlatform.h"

namespace selmo::test
{
/** System answers that a test sets, counting how often the DPI is asked. */
class FakeWindowsPlatform final : public WindowsPlatform
{
public:
    unsigned int systemDpi() const override
    {
        ++dpiQueries;
        return dpi;
    }

    juce::String temporaryFolder() const override { return tempFolder; }

    juce::uint32 currentProcessId() const override { return processId; }

    unsigned int dpi = kUnscaledDpi;
    juce::String tempFolder { "/var/tmp/" };
    juce::uint32 processId = 4242;
    mutable int dpiQueries = 0;
};
} // namespace selmo::test
