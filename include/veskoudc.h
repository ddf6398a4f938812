/*
 * veskoudc: the reader's desktop program for the Universal Decimal Classification, as a
 * library that a Qt program starts.
 */
#ifndef VESKOUDC_H
#define VESKOUDC_H

#include <QStringList>

class QWidget;

#if defined(__GNUC__)
#define VESKOUDC_API __attribute__((visibility("default")))
#else
#define VESKOUDC_API
#endif

/*
 * Starts the workstation inside the running QApplication exactly as the program does:
 * arguments are the command-line parameters without the program's name (the first names
 * the configuration file, relative to the working directory; "veskor0.ini" without one).
 * The working directory is the current directory when the configuration file is there;
 * otherwise, when the program runs from an installed tree, it is the user's data
 * directory (QStandardPaths::AppDataLocation), which the first start fills with the
 * installed sample configuration, and it then becomes the current directory as well
 * (workstation/shell/user_directory.h). Shows the splash, creates
 * the windows in their order (the navigator, the selected-indexes, related-indexes and
 * record-content windows, the search window, whose creation opens the databases, and the
 * progress window), destroys the splash, shows the navigator and returns it.
 *
 * Closing the returned window ends the workstation: it frees every window it created,
 * closes the databases and quits the application's event loop. Call it from the window
 * thread, once at a time.
 */
VESKOUDC_API QWidget* veskoudcStart(const QStringList& arguments);

#endif /* VESKOUDC_H */
