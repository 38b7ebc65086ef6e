/*
 * Hands the command line to runWizard and exits with whatever it returns.
 */
#include "ui/Application.h"

int main(int argc, char** argv)
{
    return quillomat::runWizard(argc, argv);
}
