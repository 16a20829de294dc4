#pragma once
// Registers the pages "Сервер печати" and "Команда" in their group.

void RegisterServerPages();
