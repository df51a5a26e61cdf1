// Constants shared by the whole game, and the games-service and store identifiers. The
// identifiers are assigned by the games service and the store listing, so they are settings
// (content/settings/identifiers.json), read once per content folder.
#pragma once
#include <string>
#include <string_view>

namespace sk {

class Common {
 public:
  // The speed shown (km/h) is twice the motorcycle's velocity value.
  static constexpr float cCoeficienteVelocidad = 2.0f;
  static constexpr int cMaxUpgrade = 3;
  // Coins for beating the race opponent at each level.
  static constexpr int GiftIABasic = 1000;
  static constexpr int GiftIAMedium = 1000;
  static constexpr int GiftIAHard = 10000;
  static constexpr int GiftIAExtreme = 100000;
  static constexpr int WinReward = 1000;
  static constexpr int PriceIAMedium = 200;
  static constexpr int PriceIAHard = 400;
  static constexpr int PriceIAExtreme = 800;

  // The upgrade coefficient of a motorcycle the table does not know.
  float cCoeficienteUpgrade = 0.05f;

  // An identifier by its name in the settings file; empty (and one log line) when it is missing.
  // The file is read on the first call for a content folder; asking again allocates nothing.
  static const std::string& identifier(std::string_view name);
  // Reads the current content folder's file now, so that no later call reads it mid-ride.
  static void loadIdentifiers();

  static const std::string& urlRate() { return identifier("urlRate"); }
  static const std::string& urlFullVersion() { return identifier("urlFullVersion"); }
  static const std::string& IDAchievementCheck1() { return identifier("IDAchievementCheck1"); }
  static const std::string& IDAchievementCheck2() { return identifier("IDAchievementCheck2"); }
  static const std::string& IDAchievementCheck3() { return identifier("IDAchievementCheck3"); }
  static const std::string& IDAchievementCheck4() { return identifier("IDAchievementCheck4"); }
  static const std::string& IDAchievementCheck5() { return identifier("IDAchievementCheck5"); }
  static const std::string& IDAchievementMotoEnthusiastCollector() { return identifier("IDAchievementMotoEnthusiastCollector"); }
  static const std::string& IDAchievementMotoGrandCollector() { return identifier("IDAchievementMotoGrandCollector"); }
  static const std::string& IDAchievementCrashDummy() { return identifier("IDAchievementCrashDummy"); }
  static const std::string& IDAchievementProStreetRacer() { return identifier("IDAchievementProStreetRacer"); }
  static const std::string& IDAchievementCoinMaster() { return identifier("IDAchievementCoinMaster"); }
  static const std::string& IDAchievementFirstReward() { return identifier("IDAchievementFirstReward"); }
  static const std::string& IDAchievementCoinHunter() { return identifier("IDAchievementCoinHunter"); }
  static const std::string& IDAchievementBigPotRacing() { return identifier("IDAchievementBigPotRacing"); }
  static const std::string& IDAchievementMrBigShot() { return identifier("IDAchievementMrBigShot"); }
  static const std::string& IDLeaderBoardDistance() { return identifier("IDLeaderBoardDistance"); }
  static const std::string& IDLeaderBoardScore() { return identifier("IDLeaderBoardScore"); }
  static const std::string& IDLeaderBoardMaxHighSpeedTime() { return identifier("IDLeaderBoardMaxHighSpeedTime"); }
  static const std::string& IDLeaderBoardOppositeDistance() { return identifier("IDLeaderBoardOppositeDistance"); }
};

// The same identifiers under the games service's own names.
struct GPGSIds {
  static const std::string& achievement_check_1() { return Common::IDAchievementCheck1(); }
  static const std::string& achievement_check_2() { return Common::IDAchievementCheck2(); }
  static const std::string& achievement_check_3() { return Common::IDAchievementCheck3(); }
  static const std::string& achievement_check_4() { return Common::IDAchievementCheck4(); }
  static const std::string& achievement_check_5() { return Common::IDAchievementCheck5(); }
  static const std::string& achievement_moto_enthusiast_collector() { return Common::IDAchievementMotoEnthusiastCollector(); }
  static const std::string& achievement_moto_grand_collector() { return Common::IDAchievementMotoGrandCollector(); }
  static const std::string& achievement_crash_dummy() { return Common::IDAchievementCrashDummy(); }
  static const std::string& achievement_pro_street_racer() { return Common::IDAchievementProStreetRacer(); }
  static const std::string& achievement_coin_master() { return Common::IDAchievementCoinMaster(); }
  static const std::string& achievement_first_reward() { return Common::IDAchievementFirstReward(); }
  static const std::string& achievement_coin_hunter() { return Common::IDAchievementCoinHunter(); }
  static const std::string& achievement_big_pot_racing() { return Common::IDAchievementBigPotRacing(); }
  static const std::string& achievement_mr_big_shot() { return Common::IDAchievementMrBigShot(); }
  static const std::string& leaderboard_total_distance() { return Common::IDLeaderBoardDistance(); }
  static const std::string& leaderboard_best_score() { return Common::IDLeaderBoardScore(); }
  static const std::string& leaderboard_max_high_speed_time() { return Common::IDLeaderBoardMaxHighSpeedTime(); }
  static const std::string& leaderboard_total_opposite_distance() { return Common::IDLeaderBoardOppositeDistance(); }
};

}  // namespace sk
