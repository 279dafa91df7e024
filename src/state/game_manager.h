// The process-wide game state: carries the player's choices from the menus into the match and the
// level's outcome between the match components. Never saved; lives until the process ends.
#pragma once

#include <optional>
#include <string>

class GameManager {
  public:
    // The single instance, created on first use.
    static GameManager& Instance();

    int CurrentLevel = 1;                   // 1-based level the match scene plays next
    std::optional<std::string> GameStatus;  // absent, or exactly "Loose"
    int SessionStatus = 0;
    int MyFlag = 0;
    int OpponentFlag = 0;
    int Dificullity = 0;  // 0 easiest .. 2 hardest
    // Our pro mode: the computer reads and places the ball, a still paddle only blocks. Set from
    // the saved settings or --pro, and by the difficulty panel's switch.
    bool pro = false;
    bool isAdShow = false;
    bool isFirstTime = false;
    bool isMenuPress = false;
    int PauseAdd = 0;
    int LevelInterstitial = 0;

    // True when GameStatus holds exactly "Loose".
    bool isLoose() const { return GameStatus && *GameStatus == "Loose"; }

  private:
    GameManager() = default;
    static GameManager* instance;
};
