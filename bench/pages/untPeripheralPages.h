#pragma once
// The receipt database pages and the peripheral pages of the group "Прочее".
void RegisterPeripheralPages();
