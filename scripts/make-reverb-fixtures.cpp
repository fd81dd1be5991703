// Writes the reverb's golden impulse responses, rendered with the configuration-independent
// buffer sizes (two seconds per delay line, 19200 samples per allpass stage), so the tests can
// show that the planned, much smaller layout sounds bit for bit the same.
// Built and run by scripts/make-reverb-fixtures.

#include "../tests/reverb/ImpulseRender.h"
#include "../tests/support/BandLevels.h"
#include "../tests/support/MathsLibraryKey.h"

#include <cstdio>

// Takes exactly one argument, the output path, and writes a text file whose comment lines begin
// with '#', followed by a maths key line and then one record per space with its id, digest,
// verbatim samples and band levels.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT\n", argv[0]);
        // Exit code 2 for a wrong argument count; 1 when the file cannot be opened or closed;
        // otherwise 0.
        return 2;
    }
    std::FILE* out = std::fopen (argv[1], "w");
    if (out == nullptr)
        return 1;

    using namespace reverb_fixture;
    std::fprintf (out, "# Wet impulse responses at %d Hz, host blocks of %d samples, reference buffer sizes.\n", kRate,
                  kHostBlock);
    std::fprintf (out, "# Per space: its id, the SHA-256 of %d samples (float bits, little-endian, L R interleaved),\n",
                  kDigestSamples);
    std::fprintf (out,
                  "# then the first %d samples of each side as float bits in hex, and the levels of each side in\n",
                  kVerbatimSamples);
    std::fprintf (out, "# %d bands per %g s slice in dB (tests/support/BandLevels.h). The bits hold where the maths\n",
                  band_levels::kBands, band_levels::kSliceSeconds);
    std::fprintf (out, "# library and architecture give the key below (tests/support/MathsLibraryKey.h), the levels\n");
    // The key is written on a line of its own so that the tests can compare it with their own
    // platform before trusting the bit-exact parts.
    std::fprintf (out, "# everywhere.\nmaths %s\n", maths_library_key::current().c_str());
    for (const auto& space : spaces())
    {
        // A new reverb for each space, so that no tail or state carries from one space's impulse
        // into the next.
        vrb::SpaceReverb reverb;
        // Unplanned sizing gives the reference buffer sizes that the planned layout is checked
        // against.
        reverb.prepare (kRate, kHostBlock, vrb::SpaceReverb::Sizing::Unplanned);
        const auto response = renderImpulse (reverb, space.config);
        std::fprintf (out, "space %d\ndigest %s\n", space.id, digest (response).c_str());
        for (const auto* side : { &response.left, &response.right })
        {
            std::fprintf (out, side == &response.left ? "left" : "right");
            // Sixteen values per line: a newline before every sixteenth sample (including the
            // first), a space before the rest.
            for (int i = 0; i < kVerbatimSamples; ++i)
                std::fprintf (out, "%s%s", i % 16 == 0 ? "\n" : " ",
                              hexBits ((*side)[static_cast<size_t> (i)]).c_str());
            std::fprintf (out, "\n");
        }
        const auto levels = band_levels::levelsOf (response.left, response.right, kRate);
        std::fprintf (out, "levels %s\n", band_levels::toText (levels).c_str());
    }
    // The close result decides the exit code, so a failure to flush the buffered output counts as
    // a failure.
    return std::fclose (out) == 0 ? 0 : 1;
}
