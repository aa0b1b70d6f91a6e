#ifndef TESTS_SUPPORT_PROGRAM_LANGUAGES_H
#define TESTS_SUPPORT_PROGRAM_LANGUAGES_H

// Loads the languages the build installs beside the program (its "text"
// folder) and the demo pakset's texts, as the start-up does from the program
// folder, without their log lines; the working directory is put back. No
// language is made current. False when none could be loaded.
bool load_program_languages();

#endif
