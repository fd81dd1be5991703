#include "WebView2DataFolderUse.h"

#include <map>

namespace
{
/** Editors open per data folder, in this process. */
std::map<juce::String, int>& usersByFolder()
{
    static std::map<juce::String, int> users;
    return users;
}
} // namespace

WebView2DataFolderUse::WebView2DataFolderUse (juce::File dataFolder) : folder (std::move (dataFolder))
{
    if (folder != juce::File())
        ++usersByFolder()[folder.getFullPathName()];
}

WebView2DataFolderUse::~WebView2DataFolderUse()
{
    if (folder == juce::File())
        return;

    auto& users = usersByFolder();
    const auto found = users.find (folder.getFullPathName());
    if (found == users.end() || --found->second > 0)
        return;

    users.erase (found);
    folder.deleteRecursively();
    folder.getParentDirectory().deleteFile(); // only succeeds when no other process's folder is in it
}
