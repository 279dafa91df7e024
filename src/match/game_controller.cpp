#include "match/game_controller.h"

#include "match/ai_player.h"
#include "match/human_player.h"
#include "state/game_manager.h"

int GameController::playerPoints() const { return player_ ? player_->points : 0; }
int GameController::aiPoints() const { return ai_ ? ai_->points : 0; }

void GameController::checkRegular() {
    const int p = playerPoints();
    const int c = aiPoints();
    // Three checks, each made even when an earlier one fired.
    if (p == 10 && c == 10) deuce_ = true;
    // An exact match is enough because the point that makes 10-10 sets deuce_, and the next one no
    // longer comes here: 11-10 gives an advantage, not a win.
    if (p == 11) {
        game_over = true;
        win_ = true;
        GameComp();
    }
    if (c == 11) {
        game_over = true;
        win_ = false;
        GameOver();
    }
}

void GameController::PlayerPoint() {
    if (game_over) return;
    if (!deuce_) return checkRegular();
    if (gp_player) {
        game_over = true;
        win_ = true;
        GameComp();
    } else if (gp_ai) {
        // Losing a point at advantage only cancels it: both flags are false again, so either side
        // needs two points in a row.
        gp_ai = false;
    } else {
        gp_player = true;
    }
}

void GameController::AIPoint() {
    if (game_over) return;
    if (!deuce_) return checkRegular();
    if (gp_ai) {
        game_over = true;
        win_ = false;
        GameOver();
    } else if (gp_player) {
        gp_player = false;
    } else {
        gp_ai = true;
    }
}

void GameController::GameComp() {
    if (Manager_script) Manager_script->ObjectiveMet();
}

void GameController::GameOver() {
    // The status is already set when OnLevelCheck runs.
    GameManager::Instance().GameStatus = "Loose";
    if (Manager_script) Manager_script->OnLevelCheck();
}

void GameController::reflect(engine::TypeBuilder<GameController>& t) {
    t.field("player_", &GameController::player_);
    t.field("ai_", &GameController::ai_);
    t.field("you_Win", &GameController::you_Win);
    t.field("you_lose", &GameController::you_lose);
    t.field("Manager_script", &GameController::Manager_script);
    t.op("PlayerPoint", &GameController::PlayerPoint);
    t.op("AIPoint", &GameController::AIPoint);
}
