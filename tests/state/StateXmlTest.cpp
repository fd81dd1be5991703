/*
 * Tests the state chunk that the processor gives the host and the ways it reads one back. A chunk
 * is four magic bytes, a little-endian length, single-line XML and a final zero byte. The tests
 * cover defaults, full round trips, the root tag in any case, foreign roots, missing and repeated
 * PARAM children and attributes, curve children, and damaged chunks. parseStateText is also
 * checked for the text it refuses before any XML parsing: document types, entities, processing
 * instructions inside the root and text that is not UTF-8. stateText, which is the XML plus the
 * preset name, is the snapshot used for checks that nothing changed.
 */
#include "StateTestSupport.h"

#include <cmath>
#include <cstring>

namespace selmo::test
{
namespace
{
    using StateXml = StateFixture;

    TEST_F (StateXml, HostChunkIsTheFrameworksXmlChunkOnOneLine)
    {
        processor->setCurrentPresetName ("Long Ball");
        const auto block = chunkOf (*processor);
        const auto* bytes = static_cast<const char*> (block.getData());
        const auto size = (int) block.getSize();

        // Anything over 9 bytes means there is text between the 8 header bytes and the final zero.
        ASSERT_GT (size, 9);
        EXPECT_EQ (juce::String (bytes, 4), "VC2!");
        // The length counts only the text: the size less 4 magic bytes, 4 length bytes and the
        // zero. A 1000-byte chunk carries 991.
        EXPECT_EQ ((int) juce::ByteOrder::littleEndianInt (bytes + 4), size - 9);
        EXPECT_EQ (bytes[size - 1], 0);
        EXPECT_EQ (bytes[size - 2], '>');

        const auto text = juce::String::fromUTF8 (bytes + 8, size - 9);
        // The declaration, one space and the root element all sit on a single line.
        EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <SelmoState )"))
            << text.substring (0, 80);
        EXPECT_FALSE (text.containsAnyOf ("\r\n"));
        EXPECT_TRUE (text.endsWith ("</SelmoState>"));

        auto xml = parse (text);
        EXPECT_EQ (xml->getStringAttribute ("selmoStateVersion"), "2");
        EXPECT_EQ (xml->getStringAttribute ("selmoPreset"), "Long Ball");
    }

    TEST_F (StateXml, FreshInstanceWritesEveryDefaultAndNoCurve)
    {
        auto xml = processor->stateToXml();
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "SelmoState");
        EXPECT_EQ (xml->getStringAttribute ("selmoStateVersion"), "2");
        // A fresh instance has no preset name, so no attribute is written for it.
        EXPECT_FALSE (xml->hasAttribute ("selmoPreset"));
        EXPECT_EQ (xml->getChildByName ("PencilCurve"), nullptr);

        int params = 0;
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        {
            ++params;
            const auto id = child->getStringAttribute ("id");
            // Each written value must be the parameter's default in real units, not its 0..1 form.
            EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), defaultOf (*processor, id.toRawUTF8())) << id;
        }
        EXPECT_EQ (params, 38);
    }

    TEST_F (StateXml, RoundTripRestoresEveryValueTheCurveAndTheName)
    {
        // A fixed seed keeps the random values, and so any failure, reproducible.
        juce::Random random (42);
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());

        juce::String curve;
        for (int k = 0; k < 256; ++k)
            curve << (k > 0 ? "," : "") << random.nextFloat() << "," << random.nextFloat();
        processor->setPencilCurve (curve);
        // A name with non-ASCII characters checks that UTF-8 survives the chunk.
        processor->setCurrentPresetName (juce::CharPointer_UTF8 ("Mein Prüfstück"));

        const auto block = chunkOf (*processor);
        SelmoProcessor restored;
        restored.setStateInformation (block.getData(), (int) block.getSize());

        for (auto* parameter : processor->getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
            EXPECT_EQ (valueOf (id.toRawUTF8()), valueOf (restored, id.toRawUTF8())) << id;
        }
        EXPECT_EQ (restored.getPencilCurve(), processor->getPencilCurve());
        EXPECT_EQ (restored.getCurrentPresetName(), processor->getCurrentPresetName());
        // A successful restore leaves needsDefaultPreset false.
        EXPECT_FALSE (restored.needsDefaultPreset);

        // Bit for bit: the curve's raw bytes travel unchanged.
        const auto original = processor->stateToXml()->getChildByName ("PencilCurve")->getAllSubText();
        const auto copy = restored.stateToXml()->getChildByName ("PencilCurve")->getAllSubText();
        // 2048 bytes give 682 whole groups of three bytes, which is 2728 characters. The 2 bytes
        // left over give four more characters ending in a single '='.
        EXPECT_EQ (original.length(), 2732);
        EXPECT_TRUE (original.endsWith ("=") && ! original.endsWith ("=="));
        EXPECT_EQ (copy, original);
    }

    TEST_F (StateXml, RootTagIsAcceptedInAnyCaseAndWrittenProperly)
    {
        for (const char* tag : { "selmostate", "SELMOSTATE" })
        {
            setParam ("spin", 10.0f);
            processor->applyStateXml (*stateWith ({ { "spin", -30.0 } }, "2", tag));
            EXPECT_FLOAT_EQ (valueOf ("spin"), -30.0f) << tag;
            // The tag is read in any case but always written as SelmoState.
            EXPECT_EQ (processor->stateToXml()->getTagName(), "SelmoState") << tag;
        }
    }

    TEST_F (StateXml, ForeignRootChangesNothing)
    {
        processor->setPencilCurve ("0.1,0.2,0.3,0.4");
        const auto before = stateText();

        auto foreign = stateWith ({ { "spin", -30.0 } }, "2", "OtherState");
        // Even a preset name on a foreign root must not rename the current preset.
        foreign->setAttribute ("selmoPreset", "Intruder");
        processor->applyStateXml (*foreign);

        EXPECT_EQ (stateText(), before);
        EXPECT_TRUE (processor->hasDrawnCurve());
    }

    TEST_F (StateXml, ParamWithoutValueTakesTheDefaultAndMissingParamsKeepTheirs)
    {
        setParam ("kickAttack", 100.0f);
        setParam ("outputLevel", -6.0f);

        auto state = stateWith ({ { "spin", 12.0 } });
        // This PARAM has an id but no value. It must reset kickAttack to its default of 5, while
        // outputLevel, which the state does not name, keeps its -6.
        state->createNewChildElement ("PARAM")->setAttribute ("id", "kickAttack");
        processor->applyStateXml (*state);

        EXPECT_FLOAT_EQ (valueOf ("kickAttack"), 5.0f);
        EXPECT_FLOAT_EQ (valueOf ("outputLevel"), -6.0f);
        EXPECT_FLOAT_EQ (valueOf ("spin"), 12.0f);
    }

    TEST_F (StateXml, OnlyUnknownRootAttributesSurviveIntoTheNextState)
    {
        auto state = stateWith ({ { "spin", 12.0 } });
        state->setAttribute ("Category", "Bass");
        state->setAttribute ("selmoPreset", "Sub Anchor");
        state->setAttribute ("madeBy", "a later version");
        // The binary form of Category is set as well, to show that it is dropped too.
        state->setAttribute ("base64:Category", juce::MemoryBlock ("Bass", 4).toBase64Encoding()); // as binary
        processor->applyStateXml (*state);

        auto written = processor->stateToXml();
        // The unknown madeBy attribute is carried over. Category, its binary form and the stored
        // preset name are not carried over, and the version is rewritten as 2.
        EXPECT_EQ (written->getStringAttribute ("madeBy"), "a later version");
        EXPECT_FALSE (written->hasAttribute ("Category"));
        EXPECT_FALSE (written->hasAttribute ("base64:Category"));
        EXPECT_FALSE (written->hasAttribute ("selmoPreset"));
        EXPECT_EQ (written->getStringAttribute ("selmoStateVersion"), "2");
        // selmoPreset is not kept as an attribute but becomes the processor's preset name.
        EXPECT_EQ (processor->getCurrentPresetName(), "Sub Anchor");
    }

    struct RepeatedParameter
    {
        const char* children; // the PARAM elements of Mix in the state
        float expected; // what Mix holds afterwards; it was 30 before
    };

    // Google Test uses this to show each case's XML in failure output.
    void PrintTo (const RepeatedParameter& c, std::ostream* os) { *os << c.children; }

    // The parameter tree applies every child naming a parameter, whatever its tag,
    // in order: the last one would win, and a check of the first alone let NaN in.
    class RepeatedParameterId : public StateFixture, public ::testing::WithParamInterface<RepeatedParameter>
    {
    };

    TEST_P (RepeatedParameterId, NoValueButAFiniteOneReachesTheHostOrTheNextState)
    {
        // Mix starts at 30, so a case that rejects every Mix child shows as 30.
        setParam ("mix", 30.0f);
        // Raw text is used so the cases can put exact value texts and other tags into the chunk.
        const auto chunk = chunkOfText (juce::String ("<SelmoState selmoStateVersion=\"2\">") + GetParam().children
                                        + "<PARAM id=\"spin\" value=\"12\"/></SelmoState>");
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());

        auto* mix = processor->apvts.getParameter ("mix");
        EXPECT_TRUE (std::isfinite (mix->getValue()));
        EXPECT_FLOAT_EQ (valueOf ("mix"), GetParam().expected);
        EXPECT_FLOAT_EQ (valueOf ("spin"), 12.0f);
        // The displayed text must match the held value, so the host shows what is playing.
        EXPECT_EQ (mix->getCurrentValueAsText().getDoubleValue(), (double) GetParam().expected);

        // What the host saves next holds one finite Mix and restores to itself.
        const auto saved = chunkOf (*processor);
        const auto xml = processor->stateToXml();
        int mixChildren = 0;
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == "mix")
            {
                ++mixChildren;
                EXPECT_TRUE (state::isFiniteValueText (child->getStringAttribute ("value"))) << child->toString();
            }
        // However many Mix children the chunk had, the saved state holds exactly one.
        EXPECT_EQ (mixChildren, 1);

        const auto before = stateText();
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        // Applying the saved chunk again must change nothing, so it describes the current state.
        EXPECT_EQ (stateText(), before);
    }

    // The first child naming Mix decides its value. If that child's value is not finite, Mix keeps
    // its 30: NaN then 50 gives 30, and -inf alone gives 30. Later children are ignored even when
    // they are valid, so 20 then 60 gives 20. They are also ignored when not finite, so 50 then
    // NaN, 50 then inf under another tag, and 50 then 1e39, which is beyond float range, all give
    // 50.
    INSTANTIATE_TEST_SUITE_P (
        States, RepeatedParameterId,
        ::testing::Values (RepeatedParameter { R"(<PARAM id="mix" value="50"/><PARAM id="mix" value="nan"/>)", 50.0f },
                           RepeatedParameter { R"(<PARAM id="mix" value="nan"/><PARAM id="mix" value="50"/>)", 30.0f },
                           RepeatedParameter { R"(<PARAM id="mix" value="50"/><OTHER id="mix" value="inf"/>)", 50.0f },
                           RepeatedParameter { R"(<PARAM id="mix" value="50"/><PARAM id="mix" value="1e39"/>)", 50.0f },
                           RepeatedParameter { R"(<PARAM id="mix" value="20"/><PARAM id="mix" value="60"/>)", 20.0f },
                           RepeatedParameter { R"(<PARAM id="mix" value="-inf"/>)", 30.0f }));

    struct RepeatedAttribute
    {
        const char* name;
        const char* rootAttributes; // besides the version
        const char* children; // before a PARAM setting spin to 12
        const char* id; // a parameter the state sets
        float expected; // its value: the first of the repeated attributes counts
    };

    void PrintTo (const RepeatedAttribute& c, std::ostream* os) { *os << c.name; }

    class RepeatedAttributes : public StateFixture, public ::testing::WithParamInterface<RepeatedAttribute>
    {
    };

    // A state that repeats an attribute must apply one reading of it and save that
    // same reading, so that the saved state restores to what is playing now.
    TEST_P (RepeatedAttributes, TheFirstIsAppliedAndTheSavedStateRestoresToItself)
    {
        const auto& c = GetParam();
        const auto chunk = chunkOfText (juce::String ("<SelmoState selmoStateVersion=\"2\" ") + c.rootAttributes + ">"
                                        + c.children + "<PARAM id=\"spin\" value=\"12\"/></SelmoState>");
        processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        // With value="700er" value="0", the first value counts and its trailing text is ignored,
        // so the result is 700. With a doubled id, the later PARAM still sets spin to 12.
        EXPECT_FLOAT_EQ (valueOf (c.id), c.expected);

        const auto saved = chunkOf (*processor);
        SelmoProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());

        for (auto* parameter : processor->getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
            EXPECT_EQ (valueOf (id.toRawUTF8()), valueOf (restored, id.toRawUTF8())) << id;
        }
        // The restored processor must write byte for byte the same text that was saved.
        EXPECT_EQ (textOfChunk (chunkOf (restored)), textOfChunk (saved));
        // Doubled Category attributes are dropped like single ones.
        EXPECT_FALSE (processor->stateToXml()->hasAttribute ("Category"));
    }

    INSTANTIATE_TEST_SUITE_P (
        States, RepeatedAttributes,
        ::testing::Values (RepeatedAttribute { "ValueWithTrailingText", "",
                                               R"(<PARAM id="saveTime" value="700er" value="0"/>)", "saveTime",
                                               700.0f },
                           RepeatedAttribute { "Id", "", R"(<PARAM id="mix" id="spin" value="50"/>)", "spin", 12.0f },
                           RepeatedAttribute { "Category", R"(Category="Bass" Category="Drums")", "", "spin", 12.0f },
                           RepeatedAttribute { "PresetName", R"(selmoPreset="A" selmoPreset="B")", "", "spin", 12.0f }),
        [] (const auto& test) { return std::string (test.param.name); });

    TEST_F (StateXml, EmptyPresetAttributeGivesAnEmptyName)
    {
        auto state = stateWith ({});
        state->setAttribute ("selmoPreset", "");
        processor->applyStateXml (*state);
        // An empty attribute sets an empty name rather than keeping the previous one.
        EXPECT_EQ (processor->getCurrentPresetName(), "");
    }

    //==============================================================================
    // Curve elements inside a state.

    TEST_F (StateXml, StateWithoutCurveRemovesTheCurve)
    {
        processor->setPencilCurve ("0.1,0.2,0.3,0.4");
        // A state without a curve child removes the drawn curve.
        processor->applyStateXml (*stateWith ({ { "spin", 1.0 } }));

        EXPECT_FALSE (processor->hasDrawnCurve());
        EXPECT_EQ (processor->getPencilCurve(), "");
        EXPECT_EQ (processor->stateToXml()->getChildByName ("PencilCurve"), nullptr);
    }

    struct BadCurve
    {
        const char* name;
        juce::String text;
    };

    class UnusableCurve : public StateFixture, public ::testing::WithParamInterface<BadCurve>
    {
    };

    TEST_P (UnusableCurve, KeepsThePreviousCurveButAppliesTheParameters)
    {
        processor->setPencilCurve ("0.1,0.2,0.3,0.4");
        const auto before = processor->getPencilCurve();

        auto state = stateWith ({ { "spin", -44.0 } });
        // The lowercase tag is still taken as a curve element. If it were not, this state would
        // count as having no curve, and the curve would be removed.
        auto* curve = state->createNewChildElement ("pencilcurve");
        curve->addTextElement (GetParam().text);
        processor->applyStateXml (*state);

        EXPECT_FLOAT_EQ (valueOf ("spin"), -44.0f);
        EXPECT_EQ (processor->getPencilCurve(), before);
        // The tree never keeps a curve element: the next state holds exactly one, ours.
        auto written = processor->stateToXml();
        int curves = 0;
        for (auto* child : written->getChildIterator())
            curves += child->getTagName().equalsIgnoreCase ("PencilCurve") ? 1 : 0;
        // Only one curve child is written, the processor's own, so the rejected element is not
        // passed through as an unknown child.
        EXPECT_EQ (curves, 1);
    }

    juce::String base64Of (size_t bytes)
    {
        // A zero-filled block of the given size, so only its length and encoding can make it
        // wrong.
        juce::MemoryBlock block (bytes, true);
        return juce::Base64::toBase64 (block.getData(), block.getSize());
    }

    // The valid size is 2048 bytes. 2045 and 2052 are just under and just over it. The other cases
    // break a 2048-byte encoding with a line break, a '*' in place of one character, a dropped
    // padding '=', or empty text.
    INSTANTIATE_TEST_SUITE_P (
        Curves, UnusableCurve,
        ::testing::Values (BadCurve { "Short", base64Of (2045) }, BadCurve { "Long", base64Of (2052) },
                           BadCurve { "LineBreakInside", base64Of (2048).replaceSection (1000, 0, "\n") },
                           BadCurve { "NotBase64", base64Of (2048).replaceSection (10, 1, "*") },
                           BadCurve { "Unpadded", base64Of (2048).dropLastCharacters (1) }, BadCurve { "Empty", "" }),
        [] (const auto& test) { return std::string (test.param.name); });

    TEST_F (StateXml, CurveTextIsTrimmedAndNotANumberBecomesZero)
    {
        float x[256], y[256];
        for (int k = 0; k < 256; ++k)
        {
            x[k] = (float) k / 255.0f;
            y[k] = 0.25f;
        }
        // The NaN x is read back as 0.0000. The stored 1.5 stays 1.5000, and the last x, 255/255,
        // is written as 1.0000.
        x[3] = std::numeric_limits<float>::quiet_NaN();
        y[7] = 1.5f; // out of range values are kept raw in the stored copy

        auto state = stateWith ({});
        state->createNewChildElement ("PencilCurve")
            ->addTextElement ("\n   " + selmo::state::encodeCurve (x, y) + "  \n");
        processor->applyStateXml (*state);

        const auto numbers = juce::StringArray::fromTokens (processor->getPencilCurve(), ",", {});
        ASSERT_EQ (numbers.size(), 512);
        EXPECT_EQ (numbers[2 * 3], "0.0000");
        EXPECT_EQ (numbers[2 * 7 + 1], "1.5000");
        EXPECT_EQ (numbers[2 * 255], "1.0000");
    }

    //==============================================================================
    // Host chunks that cannot be used leave the state as it was.

    struct BrokenChunk
    {
        const char* name;
        std::function<juce::MemoryBlock (juce::MemoryBlock)> damage;
    };

    class UnusableChunk : public StateFixture, public ::testing::WithParamInterface<BrokenChunk>
    {
    };

    TEST_P (UnusableChunk, ChangesNothingButTheDefaultPresetFlag)
    {
        // A good chunk of a clearly different state, then damaged.
        SelmoProcessor other;
        other.setCurrentPresetName ("Other");
        other.apvts.getParameter ("spin")->setValueNotifyingHost (0.1f);
        // The damage is applied to a chunk of a different state, so any part of it that got
        // applied would change stateText.
        const auto damaged = GetParam().damage (chunkOf (other));

        processor->setPencilCurve ("0.1,0.2,0.3,0.4");
        const auto before = stateText();

        processor->setStateInformation (damaged.getData(), (int) damaged.getSize());

        // A rejected chunk leaves needsDefaultPreset false.
        EXPECT_FALSE (processor->needsDefaultPreset);
        EXPECT_EQ (stateText(), before);
    }

    juce::MemoryBlock withLength (juce::MemoryBlock block, juce::int32 length)
    {
        for (int i = 0; i < 4; ++i)
            static_cast<char*> (block.getData())[4 + i] = (char) ((juce::uint32) length >> (8 * i));
        return block;
    }

    juce::MemoryBlock withText (const juce::MemoryBlock& block, const std::function<juce::String (juce::String)>& edit)
    {
        const auto text =
            juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
        return StateFixture::chunkOfText (edit (text));
    }

    /** Puts raw bytes at the end of the chunk's text, where no edit of a string can put broken UTF-8. */
    juce::MemoryBlock withBytesAtTheEndOfTheText (juce::MemoryBlock block, const char* bytes)
    {
        // After inserting before the zero byte, the length is recomputed so that only the bytes
        // themselves are wrong.
        block.insert (bytes, std::strlen (bytes), block.getSize() - 1); // before the final zero byte
        return withLength (block, (juce::int32) block.getSize() - 9); // all but magic, length field and zero
    }

    INSTANTIATE_TEST_SUITE_P (
        Chunks, UnusableChunk,
        ::testing::Values (
            BrokenChunk { "EightBytes",
                          [] (juce::MemoryBlock b)
                          {
                              // Only the header remains, with no text.
                              b.setSize (8);
                              return b;
                          } },
            BrokenChunk { "WrongMagic",
                          [] (juce::MemoryBlock b)
                          {
                              // Changes the last magic byte from '!' to '?'.
                              static_cast<char*> (b.getData())[3] = '?';
                              return b;
                          } },
            BrokenChunk { "ZeroLength", [] (juce::MemoryBlock b) { return withLength (b, 0); } },
            BrokenChunk { "NegativeLength", [] (juce::MemoryBlock b) { return withLength (b, -5); } },
            BrokenChunk { "LengthCutsTheText", [] (juce::MemoryBlock b) { return withLength (b, 200); } },
            BrokenChunk { "Truncated",
                          [] (juce::MemoryBlock b)
                          {
                              // Half the bytes are gone, so the length field claims more text than
                              // the chunk holds.
                              b.setSize (b.getSize() / 2);
                              return b;
                          } },
            BrokenChunk { "Doctype",
                          [] (juce::MemoryBlock b)
                          {
                              // A document type declaration is inserted between the declaration
                              // and the root.
                              return withText (
                                  b, [] (juce::String text)
                                  { return text.replace ("?> <SelmoState", "?><!DOCTYPE SelmoState><SelmoState"); });
                          } },
            BrokenChunk { "Entities",
                          [] (juce::MemoryBlock b)
                          {
                              return withText (b,
                                               [] (juce::String text)
                                               {
                                                   // Each b expands to six a's. Such declarations are
                                                   // refused before parsing.
                                                   return text.replace (
                                                       "?> <SelmoState",
                                                       "?><!DOCTYPE s [<!ENTITY a \"aaaaaaaa\"><!ENTITY b "
                                                       "\"&a;&a;&a;&a;&a;&a;\">]><SelmoState");
                                               });
                          } },
            // A lead byte announcing two more bytes where the text ends: reading it
            // would run past the end of the text.
            BrokenChunk { "NotUtf8", [] (juce::MemoryBlock b) { return withBytesAtTheEndOfTheText (b, "\xe8\x03"); } }),
        [] (const auto& test) { return std::string (test.param.name); });

    TEST_F (StateXml, TheUndamagedChunkOfTheSameStateIsApplied)
    {
        // Guards the table above: without the damage the state would have changed.
        SelmoProcessor other;
        other.setCurrentPresetName ("Other");
        other.apvts.getParameter ("spin")->setValueNotifyingHost (0.1f);
        const auto block = chunkOf (other);
        // Without damage the same chunk does change the name and spin, which shows the damaged
        // cases would have shown a change.
        processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor->getCurrentPresetName(), "Other");
        EXPECT_FLOAT_EQ (valueOf ("spin"), valueOf (other, "spin"));
    }

    TEST_F (StateXml, TextEndsAtAZeroByteInsideTheLength)
    {
        SelmoProcessor other;
        other.setCurrentPresetName ("Other");
        auto block = chunkOf (other);
        // 21 bytes are appended after the final zero, and the length is widened to cover them. The
        // text must still end at that zero byte.
        block.append ("garbage after the end", 21);
        block = withLength (block, (juce::int32) block.getSize() - 8);
        processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor->getCurrentPresetName(), "Other");
    }

    TEST (StateText, DocumentTypeAndEntityDeclarationsAreRefusedBeforeParsing)
    {
        // A plain root is accepted. Document types in either case, an entity declaration inside
        // the root, and non-XML text all give nullptr.
        EXPECT_NE (selmo::state::parseStateText ("<SelmoState/>"), nullptr);
        EXPECT_EQ (selmo::state::parseStateText ("<!DOCTYPE SelmoState><SelmoState/>"), nullptr);
        EXPECT_EQ (selmo::state::parseStateText ("<?xml version=\"1.0\"?>\n<!doctype x><SelmoState/>"), nullptr);
        EXPECT_EQ (selmo::state::parseStateText ("<SelmoState><!ENTITY x \"y\"></SelmoState>"), nullptr);
        EXPECT_EQ (selmo::state::parseStateText ("not xml"), nullptr);
    }

    TEST (StateText, ProcessingInstructionsAfterTheRootAreRefusedBeforeParsing)
    {
        // A state has no use for an instruction inside its root, and with text
        // after it one kept the unpatched framework's reader going round for
        // ever; this one it would read.
        EXPECT_EQ (selmo::state::parseStateText ("<SelmoState><?x?></SelmoState>"), nullptr);
        // An instruction before the root is still accepted.
        EXPECT_NE (selmo::state::parseStateText ("<?xml version=\"1.0\"?> <?x?><SelmoState/>"), nullptr);

        for (const char* text : { "<SelmoState><?x?>text</SelmoState>", "<SelmoState/><?x?>",
                                  "<!-- before --><?xml version=\"1.0\"?><SelmoState><a><?x?>b</a></SelmoState>" })
            EXPECT_TRUE (selmo::state::hasInstructionAfterTheRoot (text)) << text;
        // A '?' inside an attribute value or in text is not an instruction.
        for (const char* text : { "<?xml version=\"1.0\"?><SelmoState/>", "<SelmoState a=\"?\">?</SelmoState>" })
            EXPECT_FALSE (selmo::state::hasInstructionAfterTheRoot (text)) << text;
    }

    TEST (StateText, TheFrameworkReaderPassesOverAnInstructionBeforeText)
    {
        // Any XML from outside reaches this reader (presets, imports); before its
        // fix it never returned from these.
        const auto read = juce::XmlDocument::parse ("<a><?x?>b<?y z?> c</a>");
        ASSERT_NE (read, nullptr);
        // Each instruction is skipped, and the text between them is kept as "b c".
        EXPECT_EQ (read->getAllSubText(), "b c");

        juce::XmlDocument unterminated ("<a> <?x b</a>");
        // An instruction that never ends gives no element but does give an error text.
        EXPECT_EQ (unterminated.getDocumentElement(), nullptr);
        EXPECT_TRUE (unterminated.getLastParseError().isNotEmpty());
    }

    TEST (StateText, TextThatIsNotUtf8IsRefusedBeforeParsing)
    {
        // A lead byte before bytes that do not continue it (at the end and inside),
        // a byte that never stands in UTF-8, a cut sequence and a surrogate.
        for (const char* bytes : { "<SelmoState/>\xe8\x03", "<SelmoState a=\"\xe8\x03\"/>", "<SelmoState a=\"\xff\"/>",
                                   "<SelmoState/>\xc3", "<SelmoState/>\xed\xa0\x80" })
        {
            // With its byte count: reading broken UTF-8 up to a zero byte runs past the end.
            const auto text = juce::String::fromUTF8 (bytes, (int) std::strlen (bytes));
            // Each of these byte sequences must fail the UTF-8 check and also be refused by
            // parseStateText.
            EXPECT_FALSE (selmo::state::isValidUtf8 (text)) << bytes;
            EXPECT_EQ (selmo::state::parseStateText (text), nullptr) << bytes;
        }
        const char* valid = "<SelmoState a=\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\"/>"; // two, three and four bytes
        EXPECT_TRUE (selmo::state::isValidUtf8 (juce::String::fromUTF8 (valid, (int) std::strlen (valid))));
        // The same check accepts valid sequences of two, three and four bytes.
        EXPECT_NE (selmo::state::parseStateText (juce::String::fromUTF8 (valid, (int) std::strlen (valid))), nullptr);
    }
} // namespace
} // namespace selmo::test
