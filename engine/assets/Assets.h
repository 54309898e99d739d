#pragma once
// Authored data: data assets (assets/data/**.json), templates (assets/templates/**.json,
// assets/levels/**.json) and scenes (assets/scenes/*.json), read through the type registry.
//
// Every problem is reported once, naming the file, the object path and the field; loading
// carries on so that one run lists every problem (`lootloop --check`).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

namespace engine {

class Scene;

class Assets {
public:
    // The database of the run.
    static Assets& Get();

    // The folder holding data/, templates/, levels/ and scenes/. Forgets everything loaded.
    void SetRoot(const std::string& root);
    const std::string& root() const { return root_; }

    // Loads every data asset under data/ (idempotent). Returns false when any problem was found.
    bool LoadDataAssets();
    DataAsset* FindAsset(const std::string& name) const;
    template <class T>
    T* Get(const std::string& name) const {
        return dynamic_cast<T*>(FindAsset(name));
    }
    // Every loaded asset of type T (or derived), in name order.
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        for (auto& [n, a] : assets_)
            if (auto* t = dynamic_cast<T*>(a.get())) out.push_back(t);
        return out;
    }

    // A template prototype by file name (without .json), loaded on first use; null (with
    // problems recorded) when missing or broken.
    const GameObject* Template(const std::string& name);
    // Whether a template file of that name exists (loadable or not).
    bool HasTemplateFile(const std::string& name);
    // Builds the scene file's objects into `scene` (Awake/OnEnable run); false on problems.
    bool LoadScene(Scene& scene, const std::string& name);

    // Loads everything and runs the validators; returns every problem found.
    std::vector<std::string> CheckAll();
    // Game code adds checks that span assets (a level's pool size against its spawn, ...).
    using Validator = std::function<void(Assets&, std::vector<std::string>& problems)>;
    static void AddValidator(Validator v);

    const std::vector<std::string>& problems() const { return problems_; }
    void ClearProblems() { problems_.clear(); }

    // Tests: add a data asset or a template from JSON text, as if read from `file`.
    DataAsset* AddAssetJson(const json& j, const std::string& file = "<test>");
    const GameObject* AddTemplateJson(const std::string& name, const json& j,
                                      const std::string& file = "<test>");
    // Forget every asset and template (tests).
    void Reset();

private:
    struct TemplateEntry {
        std::string file;
        std::unique_ptr<GameObject> prototype;
        bool loading = false;
        bool failed = false;
    };
    friend class FileLoadContext;
    void IndexFiles();
    std::unique_ptr<GameObject> BuildTree(const json& j, const std::string& file,
                                          std::vector<std::string>& problems);
    DataAsset* CreateAsset(const json& j, const std::string& file, std::vector<std::string>& problems);
    void ReadAssetFields(DataAsset& a, const json& j, const std::string& file,
                         std::vector<std::string>& problems);

    std::string root_ = "assets";
    bool indexed_ = false;
    bool dataLoaded_ = false;
    std::map<std::string, std::unique_ptr<DataAsset>> assets_;
    std::map<std::string, std::string> templateFiles_;  // name -> path
    std::map<std::string, std::string> sceneFiles_;
    std::map<std::string, TemplateEntry> templates_;
    std::vector<std::string> problems_;
};

// Reads a JSON file; on failure appends a problem naming the file and returns null json.
json ReadJsonFile(const std::string& path, std::vector<std::string>& problems);

}  // namespace engine
