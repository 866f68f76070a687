#pragma once

namespace dovrek {

// The program: counted-tab painter, application, visual style, main window with its sign-in,
// then the event loop. Returns the loop's exit code (every real exit ends the process earlier).
int runClient(int argc, char **argv);

// What the program sets up right after the application object exists: the formats of money and
// numbers, Qt's Turkish texts, the counted-tab painter, the widgets' side of the platform seams
// and the visual style.
void prepareApplication();

// Applies a style sheet carried among the resources by its name ("Sapphire Kamri"); false, with
// a warning, when there is none, and the program keeps the default look.
bool applyVisualStyle(const char *name);

} // namespace dovrek
