#include "XmlNesting.h"

#include <cctype>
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

    bool isNameChar (char c)
    {
        const auto u = (unsigned char) c;
        return u >= 0x80 || std::isalnum (u) || c == '_' || c == '-' || c == '.' || c == ':';
    }

    const char* skipSpace (const char* p, const char* end)
    {
        while (p < end && std::isspace ((unsigned char) *p))
            ++p;
        return p;
    }

    const char* afterName (const char* p, const char* end)
    {
        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        return p == start ? nullptr : p;
    }

    /** Skips name="value" (or 'value'); nullptr when it is not written that way.
        A value never holds '<', as in any well-formed document. */
    const char* afterAttribute (const char* p, const char* end)
    {
        if ((p = afterName (p, end)) == nullptr)
            return nullptr;
        p = skipSpace (p, end);
        if (p == end || *p != '=')
            return nullptr;
        p = skipSpace (p + 1, end);
        if (p == end || (*p != '"' && *p != '\''))
            return nullptr;
        const char quote = *p++;
        for (; p < end && *p != quote; ++p)
            if (*p == '<')
                return nullptr;
        return p < end ? p + 1 : nullptr;
    }

    /** Skips a start tag from just after its '<' and reports whether it closes
        itself; nullptr when the tag is not well formed. Malformed tags are where
        a lenient reader and this count could part ways (an unmatched quote makes
        one of them read markup as an attribute value), so they are not guessed at. */
    const char* afterStartTag (const char* p, const char* end, bool& selfClosing)
    {
        if ((p = afterName (p, end)) == nullptr)
            return nullptr;
        for (;;)
        {
            const auto* beforeSpace = p;
            p = skipSpace (p, end);
            if (p == end)
                return nullptr;
            if (*p == '>' || (*p == '/' && p + 1 < end && p[1] == '>'))
            {
                selfClosing = *p == '/';
                return p + (selfClosing ? 2 : 1);
            }
            if (p == beforeSpace || (p = afterAttribute (p, end)) == nullptr)
                return nullptr;
        }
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
            if (p == nullptr || (! selfClosing && ++depth > maxDepth))
                return true;
        }
    }
    return false;
}
} // namespace selmo::state
