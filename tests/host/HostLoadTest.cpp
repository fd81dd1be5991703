// Loads the built VST3 bundle through the framework's own VST3 hosting and
// checks what a host relies on.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
void prepare (juce::AudioPluginInstance& plugin, double rate, int block)
{
    plugin.setPlayConfigDetails (2, 2, rate, block);
    plugin.prepareToPlay (rate, block);
}

/** Feeds the prepared plug-in noise for about half a second; true when every
    sample that comes out is finite. */
bool rendersFiniteNoise (juce::AudioPluginInstance& plugin, double rate, int block)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (42);
    const int blocks = juce::jmax (4, (int) (rate / 2) / block); // about half a second of audio
    bool finite = true;
    for (int b = 0; b < blocks && finite; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        plugin.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            finite = finite
                     && std::all_of (buffer.getReadPointer (c), buffer.getReadPointer (c) + block,
                                     [] (float sample) { return std::isfinite (sample); });
    }
    plugin.releaseResources();
    return finite;
}

class HostedPlugin : public ::testing::Test
{
protected:
    // Scanning in every test's SetUp (not once per suite) makes a missing
    // bundle fail each test instead of silently skipping them.
    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (found, SELMO_VST3_PATH);
        ASSERT_EQ (found.size(), 1) << "no plug-in found in " << SELMO_VST3_PATH;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    std::unique_ptr<juce::VST3PluginFormat> format;
    juce::PluginDescription description;
};

TEST_F (HostedPlugin, DescribesItselfAsTheHostExpects)
{
    EXPECT_EQ (description.name, "SELMO");
    EXPECT_EQ (description.manufacturerName, "Delka");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_TRUE (description.category.contains ("Fx"));
    EXPECT_FALSE (description.isInstrument);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_F (HostedPlugin, ListsItsParametersInOrderThenTheWrappersBypass)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 39);
    EXPECT_EQ (params[0]->getName (100), "Spin");
    EXPECT_EQ (params[12]->getName (100), "Kick!");
    EXPECT_EQ (params[31]->getName (100), "Pencil");
    EXPECT_EQ (params[37]->getName (100), "Keeper");
    EXPECT_EQ (plugin->getBypassParameter(), params[38]);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 65.0, 1.0e-6);
}

TEST_F (HostedPlugin, AcceptsMonoOrStereoInputIntoStereoOnly)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in;
        Set out;
        bool accepted;
    };
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::stereo(), true },
                           Case { Set::stereo(), Set::mono(), false }, Case { Set::mono(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

struct RateBlock
{
    double rate;
    int block;
    int latency;
};

class HostedProcessing : public HostedPlugin, public ::testing::WithParamInterface<RateBlock>
{
};

TEST_P (HostedProcessing, ReportsLatencyAndTurnsNoiseIntoFiniteOutput)
{
    const auto [rate, block, latency] = GetParam();
    auto plugin = load (rate, block);
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin, rate, block);
    EXPECT_EQ (plugin->getLatencySamples(), latency);
    EXPECT_TRUE (rendersFiniteNoise (*plugin, rate, block));
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, HostedProcessing,
                          ::testing::Values (RateBlock { 44100, 1, 353 }, RateBlock { 44100, 512, 353 },
                                             RateBlock { 48000, 64, 384 }, RateBlock { 48000, 4096, 384 },
                                             RateBlock { 96000, 256, 768 }, RateBlock { 96000, 4096, 768 }));

// Asking for the editor with no display builds the view, and the web view's
// helper cannot start: the host must live on (no SIGPIPE from a write to the
// dead helper's pipe) and the plug-in must keep processing.
TEST_F (HostedPlugin, LivesOnWithoutADisplayWhenAskedForItsEditor)
{
    std::optional<juce::String> display;
    if (const auto* value = std::getenv ("DISPLAY"))
        display = value;

    // The child process is a fresh run of this program (threadsafe style), so
    // it inherits the environment without DISPLAY from the start.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    unsetenv ("DISPLAY");
    EXPECT_EXIT (
        {
            auto plugin = load();
            const auto hasEditor = plugin != nullptr && plugin->hasEditor();
            std::unique_ptr<juce::AudioProcessorEditor> editor { hasEditor ? plugin->createEditor() : nullptr };
            editor.reset();
            if (plugin != nullptr)
                prepare (*plugin, 48000.0, 512);
            std::exit (hasEditor && rendersFiniteNoise (*plugin, 48000.0, 512) ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");

    if (display.has_value())
        setenv ("DISPLAY", display->toRawUTF8(), 1);
}

} // namespace
