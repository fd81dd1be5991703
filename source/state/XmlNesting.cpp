#include "XmlNesting.h"

#include <cstring>

namespace selmo::state
{
namespace
{
    bool startsWith (const char* p, const char* end, const char* prefix)
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
    }

    /** The position just after the next `terminator`, or the end of the text. */
    const char* after (const char* p, const char* end, const char* terminator)
    {
        const auto length = std::strlen (terminator);
        for (; p < end; ++p)
            if (startsWith (p, end, terminator))
                return p + length;
        return end;
    }

    /** Skips a start tag from just after its '<'; reports whether it closes itself. */
    const char* afterStartTag (const char* p, const char* end, bool& selfClosing)
    {
        char quote = 0;
        for (; p < end; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }
            else if (*p == '>')
            {
                selfClosing = p[-1] == '/';
                return p + 1;
            }
        }
        selfClosing = false;
        return end;
    }
} // namespace

bool nestsDeeperThan (const juce::String& text, int maxDepth)
{
    // Every character that makes markup is ASCII, so the UTF-8 bytes can be read one by one.
    const char* p = text.toRawUTF8();
    const char* const end = p + text.getNumBytesAsUTF8();
    int depth = 0;

    while (p < end)
    {
        if (*p != '<')
            ++p;
        else if (startsWith (p, end, "<!--"))
            p = after (p + 4, end, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            p = after (p + 9, end, "]]>");
        else if (startsWith (p, end, "<?"))
            p = after (p + 2, end, "?>");
        else if (startsWith (p, end, "<!"))
            p = after (p + 2, end, ">");
        else if (startsWith (p, end, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            p = after (p + 2, end, ">");
        }
        else
        {
            bool selfClosing = false;
            p = afterStartTag (p + 1, end, selfClosing);
            if (! selfClosing && ++depth > maxDepth)
                return true;
        }
    }
    return false;
}
} // namespace selmo::state
