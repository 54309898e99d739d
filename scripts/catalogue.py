"""The level catalogue as the tools see it: every room a player can reach, in play order, with
its saved level index, its level data and the solution script that plays it."""
import json
import os


def _load(path):
    with open(path) as f:
        return json.load(f)


def _entry_name(entry):
    if isinstance(entry, str):
        return entry[1:] if entry.startswith("@") else entry
    return entry.get("name", "")


def rooms(assets):
    """[(index, chapter, room_in_chapter, name, level_data, script_path or None)]: the tutorial
    first (index -1, chapter 0), then every chapter's rooms."""
    level_data = {}
    for root, _, files in os.walk(os.path.join(assets, "data")):
        for f in files:
            if f.endswith(".json"):
                try:
                    j = _load(os.path.join(root, f))
                except ValueError:
                    continue
                if isinstance(j, dict) and j.get("type") == "LevelData":
                    level_data[j.get("name")] = j
    scripts = {}
    solutions = os.path.join(assets, "solutions")
    for f in sorted(os.listdir(solutions)) if os.path.isdir(solutions) else []:
        if f.endswith(".json"):
            try:
                s = _load(os.path.join(solutions, f))
            except ValueError:
                continue
            if isinstance(s, dict) and isinstance(s.get("level"), str):
                scripts[_entry_name(s["level"])] = os.path.join(solutions, f)
    bank = _load(os.path.join(assets, "data", "levels", "LevelsBank.json"))
    out = []

    def add(entry, index, chapter, room):
        name = _entry_name(entry)
        data = entry if isinstance(entry, dict) else level_data.get(name, {})
        out.append((index, chapter, room, name, data, scripts.get(name)))

    if "tutoLevel" in bank:
        add(bank["tutoLevel"], -1, 0, 0)
    index = 0
    for c, chapter in enumerate(bank.get("chapters", [])):
        for r, entry in enumerate(chapter.get("subLevels", [])):
            add(entry, index, c + 1, r + 1)
            index += 1
    return out
