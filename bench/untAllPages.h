#pragma once
// Puts every page of TravonTst on the tabs of its group: each page library's
// registration, called once before the main window is created.

void RegisterAllPages();
