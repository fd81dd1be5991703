// Writes the reverb's golden impulse responses, rendered with the configuration-independent
// buffer sizes (two seconds per delay line, 19200 samples per allpass stage), so the tests can
// show that the planned, much smaller layout sounds bit for bit the same.
// Built and run by scripts/make-reverb-fixtures.

#include "../tests/reverb/ImpulseRender.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT\n", argv[0]);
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
    std::fprintf (out, "# then the first %d samples of each side as float bits in hex.\n", kVerbatimSamples);
    for (const auto& space : spaces())
    {
        vrb::SpaceReverb reverb;
        reverb.prepare (kRate, kHostBlock, vrb::SpaceReverb::Sizing::Unplanned);
        const auto response = renderImpulse (reverb, space.config);
        std::fprintf (out, "space %d\ndigest %s\n", space.id, digest (response).c_str());
        for (const auto* side : { &response.left, &response.right })
        {
            std::fprintf (out, side == &response.left ? "left" : "right");
            for (int i = 0; i < kVerbatimSamples; ++i)
                std::fprintf (out, "%s%s", i % 16 == 0 ? "\n" : " ",
                              hexBits ((*side)[static_cast<size_t> (i)]).c_str());
            std::fprintf (out, "\n");
        }
    }
    return std::fclose (out) == 0 ? 0 : 1;
}
