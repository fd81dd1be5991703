#pragma once

#include "presets/PresetFileChooser.h"

#include <vector>

namespace selmo::test
{
/** Stands in for the system file dialog: keeps each question until the test answers it. */
class FakeFileChooser final : public presets::PresetFileChooser
{
public:
    void chooseExportTarget (Answer answer) override { exportAnswers.push_back (std::move (answer)); }
    void chooseImportSource (Answer answer) override { importAnswers.push_back (std::move (answer)); }

    std::vector<Answer> exportAnswers, importAnswers;
};
} // namespace selmo::test
