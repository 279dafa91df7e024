#!/usr/bin/env python3
"""The layer check on small made-up trees: a sound one passes, each kind of fault is named."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

SOUND = {
    "src/platform/core/log.h": "#pragma once\n",
    "src/state/game_manager.h":
        '#include "platform/core/log.h"\n#include <nlohmann/json.hpp>\n',
    "src/match/level_events.h": '#include "platform/core/log.h"\n',
    "src/match/game_controller.cpp":
        '#include "match/level_events.h"\n#include "state/game_manager.h"\n',
    "src/career/level_manager.h": '#include "match/level_events.h"\n',
    "src/match/CMakeLists.txt":
        "tt_library(match\n  SOURCES game_controller.cpp\n  DEPS state glm::glm)\n",
    "src/career/CMakeLists.txt": "tt_library(career SOURCES level_manager.cpp DEPS match)\n",
    "src/state/CMakeLists.txt": "tt_library(state SOURCES game_manager.cpp)\n",
}


def run(extra):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**SOUND, **extra}.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        return check_layers.check(root)


class CheckLayers(unittest.TestCase):
    def test_sound_tree_passes(self):
        self.assertEqual(run({}), [])

    def test_each_fault_is_named_with_its_place(self):
        cases = [
            ({"src/match/game_tutorial.cpp": '#include "match/level_events.h"\n'
                                             '#include "career/level_manager.h"\n'},
             "src/match/game_tutorial.cpp:2: match includes \"career/level_manager.h\": "
             "career is above match"),
            ({"src/platform/core/ref.h": "#pragma once\n#include <state/game_manager.h>\n"},
             "src/platform/core/ref.h:2: platform/core includes \"state/game_manager.h\": "
             "state is above platform/core"),
            ({"src/legacy/net.cpp": '#include "match/level_events.h"\n'},
             "src/legacy/net.cpp:1: legacy includes \"match/level_events.h\": "
             "match is not beneath legacy"),
            ({"src/match/x.cpp": '#include "support/recorder.h"\n'},
             "src/match/x.cpp:1: match includes \"support/recorder.h\", which is in no folder"),
            ({"src/newgame/a.cpp": "\n"}, "src/newgame: a folder that is not in the layers table"),
            ({"src/career/CMakeLists.txt":
                  "tt_library(career SOURCES level_manager.cpp DEPS match)\n"
                  "# the both ways link\n"
                  "target_link_libraries(match PUBLIC career)\n"},
             "src/career/CMakeLists.txt:3: match links career: career is above match"),
            ({"src/match/CMakeLists.txt": "tt_library(match SOURCES a.cpp\n  DEPS state career)\n"},
             "src/match/CMakeLists.txt:1: match links career: career is above match"),
        ]
        for files, expected in cases:
            with self.subTest(expected=expected):
                errors = run(files)
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith(expected), errors[0])

    def test_folder_lists_must_name_every_folder(self):
        every = " ".join(f for f in check_layers.BENEATH if f != "platform/web")
        errors = run({"CMakeLists.txt": f"foreach(dir {every})\nendforeach()\n",
                      "src/platform/web/CMakeLists.txt":
                          "set(folders " + every.replace(" state", "") + ")\n"})
        self.assertEqual(errors,
                         ["src/platform/web/CMakeLists.txt:1: the folder list leaves out state"])

    def test_game_words_in_the_engine_are_named(self):
        errors = run({"src/platform/render/mesh.h":
                          "// a paddle's blade, as an example: comments may speak of the game\n"
                          "enum class MeshKind { Box, PaddleBlade };\n"
                          'const char* kFolder = "tabletennis-saves";\n'
                          "int ballistic = 0;\n",
                      "src/match/paddle.h": "struct Paddle {};\n"})
        self.assertEqual(errors, [
            'src/platform/render/mesh.h:2: the engine names the game\'s "paddle" in PaddleBlade',
            'src/platform/render/mesh.h:3: the engine names the game\'s "tabletennis" in '
            '"tabletennis-saves"'])

    def test_an_allowed_word_passes_in_its_file_only(self):
        words = os.path.join(tempfile.mkdtemp(), "words.txt")
        with open(words, "w", encoding="utf-8") as f:
            f.write("rally\nallow src/platform/core/a.cpp rally  # kept\n")
        with tempfile.TemporaryDirectory() as root:
            for rel in ("src/platform/core/a.cpp", "src/platform/core/b.cpp"):
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write("int rallyCount;\n")
            errors = []
            check_layers.check_game_words(os.path.join(root, "src"), errors, words)
        self.assertEqual(errors, ['src/platform/core/b.cpp:1: the engine names the game\'s '
                                  '"rally" in rallyCount'])

    def test_a_cycle_in_the_table_is_refused(self):
        with self.assertRaises(SystemExit):
            check_layers.below({"a": ["b"], "b": ["a"]})


if __name__ == "__main__":
    unittest.main()
