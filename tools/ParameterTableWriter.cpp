// Writes the plug-in's parameter table as JSON to the file named by its one
// argument. The build runs it, so the page's tests and the preset generator
// read the parameters exactly as a fresh processor declares them to its host.

#include "processor/PluginProcessor.h"
#include "state/ParameterTable.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT.json\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime; // message manager for the parameter tree
    SelmoProcessor processor;
    const auto json = selmo::parameterTableJson (processor.getParameters()) + "\n";

    const juce::File output { juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) };
    if (! output.replaceWithText (json, false, false, "\n"))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
