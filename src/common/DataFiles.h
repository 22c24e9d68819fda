#pragma once
// Where the console finds its data files (fonts/..., GUI_Images/...): the working directory
// first, then the installed data folder beside the executable, <prefix>/bin/../share/flz7xx.

#include <QString>

// The installed data folder for an executable in `executable_dir`.
QString installed_data_dir(const QString& executable_dir);

// `relative` as found from `working_dir` (returned unchanged), else the same file in the
// installed data folder; when neither exists, `relative` unchanged (a missing file is not reported).
QString find_data_file(const QString& relative, const QString& working_dir, const QString& executable_dir);

// The same for this process: its working directory and the running executable's folder.
QString data_file(const QString& relative);
