/*
 * Each test of a suite built on RenderModeTest runs four times, once per pair of booleans. SetUp
 * sets the process-wide MMX flag and execution mode for its pair. TearDown puts back the flag
 * saved when the fixture was made and always returns to generated code.
 */
#pragma once
// Runs a test in every mode of the renderer: generated code or interpreter,
// with or without the MMX forms.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "render/RenderMachine.h"

class RenderModeTest : public testing::TestWithParam<std::tuple<bool, bool>> {
 protected:
  bool SavedMMX = CpuHasMMX;
  bool Interpreter() const { return std::get<0>(GetParam()); }
  bool Mmx() const { return std::get<1>(GetParam()); }
  void SetUp() override {
    // The MMX forms are used only where the probe finds MMX, so an Mmx case on a CPU without it
    // runs the integer forms.
    CpuHasMMX = Mmx() && ProbeCpuMMX();
    SetRenderExecution(Interpreter() ? TRenderExecution::Interpreted : TRenderExecution::Generated);
  }
  void TearDown() override {
    CpuHasMMX = SavedMMX;
    SetRenderExecution(TRenderExecution::Generated);
  }
};

inline std::string RenderModeName(const testing::TestParamInfo<std::tuple<bool, bool>>& info) {
  return std::string(std::get<0>(info.param) ? "Interpreter" : "Generated") +
         (std::get<1>(info.param) ? "Mmx" : "Integer");
}

#define INSTANTIATE_RENDER_MODES(Suite) \
  INSTANTIATE_TEST_SUITE_P(Modes, Suite, testing::Combine(testing::Bool(), testing::Bool()), RenderModeName)
