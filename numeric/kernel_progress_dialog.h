#pragma once
// Shows the progress of the workspace kernels in the progress dialog TFort.
// The program installs it once at start-up; the kernels then open, move and
// close a dialog around their long loops. The dialog has no owner window
// (the kernels do not know a toolkit window of their caller).

class TFort;

void InstallKernelProgressDialog();

// The dialog of the kernel that is running, or null.
TFort* KernelProgressDialog();
