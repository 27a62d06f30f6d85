// The application object of a fuzz target that draws, measures or reads
// pictures: made once, on the offscreen platform, before the first input.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdlib>

template <class TApp>
class TOffscreenApp
{
public:
    static void Start(int *argc, char ***argv)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        Instance() = new TApp(*argc, *argv);
    }

    // Ends the application at exit. Exit handlers run in reverse order, so
    // one registered after Qt made its font caches ends the application
    // before those caches go.
    static void EndAtExit()
    {
        std::atexit([] {
            delete Instance();
            Instance() = nullptr;
        });
    }

private:
    static TApp *&Instance()
    {
        static TApp *app = nullptr;
        return app;
    }
};
