/*
 * Follows the progress dialog through a KernelProgress object's life: once the hooks are
 * installed, constructing one opens the dialog, its setters change what is shown, and its
 * destruction closes it.
 */
#include <gtest/gtest.h>

#include "numeric/TFort.h"
#include "numeric/kernel_progress.h"
#include "numeric/kernel_progress_dialog.h"
#include "numeric/kernels_roc.h"
#include "platform/test_harness.h"
#include "resources/register_all.h"

TEST(KernelProgressDialog, KernelsShowTheirProgressInTheDialog)
{
    resources::RegisterAll();
    InstallKernelProgressDialog();
    {
        KernelProgress progress(nullptr, "ROC (Probability) ...");
        TFort* fort = KernelProgressDialog();
        ASSERT_NE(fort, nullptr);
        EXPECT_EQ(platform::harness::ControlText(*fort, TFort::kMessageId), "ROC (Probability) ...");
        progress.SetPosition(40);
        EXPECT_EQ(fort->Position(), 40);
        progress.SetText("Spectrum...");
        EXPECT_EQ(platform::harness::ControlText(*fort, TFort::kMessageId), "Spectrum...");
    }
    // Asks for the dialog anew, since fort must not be used after the block.
    EXPECT_EQ(KernelProgressDialog(), nullptr);

    // A whole ROC run opens and closes its dialog.
    Series state{0, 0, 1, 1}, predictor{1, 2, 3, 4};
    double emp, u, sd;
    RocKernels::RocAuc(state, predictor, emp, u, sd);
    EXPECT_EQ(KernelProgressDialog(), nullptr);
    // Clears the hooks so that later tests in this process open no dialog.
    SetKernelProgressHooks({});
}
