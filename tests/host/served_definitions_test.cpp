#include "host/app_server_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lexora::host {
namespace {

// tests/vectors/modules.json holds the definitions the host serves to the
// interface, as it serves them: the public part of `lire_contexte` and the
// form model of every module in both currencies. The interface's tests and
// its dev mock read that file instead of typing the definitions again, so a
// change of the host's definitions shows here first. After a deliberate
// change, rewrite the file with LEXORA_REWRITE_VECTORS=1 and review its diff.
constexpr const char* kRewriteVariable = "LEXORA_REWRITE_VECTORS";

std::string vectorsFile() { return std::string(LEXORA_VECTORS_DIR) + "/modules.json"; }

class ServedDefinitionsTest : public lexora::testing::AppServerTest {
 protected:
  // Each module's form model for the currency the settings hold now.
  Json formModels(const Json& modules, const std::string& session) {
    Json models = Json::object();
    for (const auto& module : modules) {
      const std::string id = module.at("id");
      models[id] = resultOf("lire_modele_formulaire", {{"moduleId", id}}, session);
    }
    return models;
  }

  Json served() {
    const std::string owner = createOwner();
    const Json context = resultOf("lire_contexte", Json::object(), owner);
    Json definitions = {{"contexte", {{"profil", context.at("profil")},
                                      {"modules", context.at("modules")},
                                      {"pays", context.at("pays")}}}};
    const Json& modules = context.at("modules");
    EXPECT_EQ(context.at("structure").at("devise"), "FCFA");
    definitions["modelesFormulaire"]["FCFA"] = formModels(modules, owner);
    resultOf("enregistrer_parametres",
             {{"structure", {{"nomOrganisme", "Cabinet"}, {"paysCode", "CD"}, {"devise", "CDF"}}}}, owner);
    definitions["modelesFormulaire"]["CDF"] = formModels(modules, owner);
    return definitions;
  }
};

TEST_F(ServedDefinitionsTest, VectorsFileHoldsWhatTheHostServes) {
  const Json definitions = served();
  ASSERT_FALSE(HasFailure());
  const char* rewrite = std::getenv(kRewriteVariable);
  if (rewrite != nullptr && std::string(rewrite) == "1") {
    std::ofstream out(vectorsFile(), std::ios::binary | std::ios::trunc);
    out << definitions.dump(2) << '\n';
    ASSERT_TRUE(out.good()) << "cannot write " << vectorsFile();
    return;
  }
  std::ifstream in(vectorsFile(), std::ios::binary);
  ASSERT_TRUE(in.good()) << vectorsFile() << " is missing: run this test with " << kRewriteVariable << "=1";
  std::stringstream text;
  text << in.rdbuf();
  const Json stored = Json::parse(text.str(), nullptr, false);
  ASSERT_FALSE(stored.is_discarded()) << vectorsFile() << " is not JSON";
  const Json changes = Json::diff(stored, definitions);
  EXPECT_TRUE(changes.empty()) << "the host's definitions changed: run this test with " << kRewriteVariable
                               << "=1, review the diff of " << vectorsFile()
                               << " and the interface tests that read it. Changes:\n"
                               << changes.dump(2);
}

}  // namespace
}  // namespace lexora::host
