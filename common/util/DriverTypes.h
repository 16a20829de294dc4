#pragma once
#include <QString>

// The per-user data folder: the desktop's per-user data folder, then
// "VELMAR-K", then "Zentor". Both folders are created when missing, on every call.
QString GetUserDataPath();
