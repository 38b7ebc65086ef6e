// One program for every window test class: "ui_tests CLASS [Qt Test options]" runs CLASS in
// a process of its own, as CTest starts each class. The classes share one build.

#include "UiTestSupport.h"

#include <QApplication>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    using quillomat::test::uiTestClasses;
    const auto found = argc > 1 ? uiTestClasses().find(QString::fromLocal8Bit(argv[1])) : uiTestClasses().end();
    if (found == uiTestClasses().end()) {
        std::fprintf(stderr, "usage: %s CLASS [Qt Test options]; the classes are:\n", argv[0]);
        for (const auto& entry : uiTestClasses())
            std::fprintf(stderr, "  %s\n", qPrintable(entry.first));
        return 2;
    }
    if (found->second.beforeApplication)
        found->second.beforeApplication();
    // Qt Test reads its options with the class name taken out.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    int count = static_cast<int>(args.size());
    QApplication app(count, args.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> test = found->second.make();
    return QTest::qExec(test.get(), count, args.data());
}
