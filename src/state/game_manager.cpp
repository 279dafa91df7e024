#include "state/game_manager.h"

GameManager* GameManager::instance = nullptr;

GameManager& GameManager::Instance() {
    // Created on first use and kept for the life of the process, as every scene relies on it.
    if (!instance) instance = new GameManager();
    return *instance;
}
