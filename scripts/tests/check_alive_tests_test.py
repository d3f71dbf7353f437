#!/usr/bin/env python3
"""The alive check on a small tree of script code: which null tests of engine references it reports."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_alive_tests.py")

# The engine's classes as script code sees them, and a game class two levels below Object.
API = {
    "scripting/script/Object.h": """
namespace TavixEngine {
struct Object : ravlex::Object { int32_t m_InstanceID; void* m_CachedPtr; };
inline bool Alive(Object* object) { return Object::ExistsOperator(object); }
struct Component : Object { };
struct GameObject : Object {
    static GameObject* Find(ravlex::String* name);
    Component* GetComponent(ravlex::Object* type);
};
}
""",
    "game/Enemy.h": """
namespace game {
struct Enemy : TavixEngine::Component {
    ravlex::Ref<Enemy> m_Partner;
    TavixEngine::GameObject* m_Target = nullptr;
    ravlex::String* m_Label = nullptr;
    ravlex::Object* m_Any = nullptr;
    void Update();
};
}
""",
}

# One script function body per case, and the name the check must report in it (None: nothing reported).
CASES = [
    ("field compared unequal", "if (m_Target != nullptr) Hit();", "m_Target"),
    ("null on the left", "bool gone = nullptr == m_Target;", "m_Target"),
    ("ref field", "Say(m_Partner != nullptr ? m_Partner->m_Label : nullptr);", "m_Partner"),
    ("negated", "if (!m_Partner) return;", "m_Partner"),
    ("bare condition", "if (m_Target) Hit();", "m_Target"),
    ("bare before ?", "Say(m_Target ? m_Label : nullptr);", "m_Target"),
    ("bare after &&", "if (ready && m_Target) Hit();", "m_Target"),
    ("through a member chain", "if (m_Partner->m_Target == nullptr) return;", "m_Target"),
    ("call returning an engine object", "if (TavixEngine::GameObject::Find(Name()) != nullptr) Hit();", "Find()"),
    ("local from a cast",
     "auto* found = static_cast<Enemy*>(Pick()); if (found == nullptr) return;", "found"),
    ("parameter", "}\nvoid Enemy::Chase(TavixEngine::Component* other) { if (other == nullptr) return;", "other"),
    ("declared in the condition", "if (auto* found = TavixEngine::GameObject::Find(Name())) Hit();", "found"),
    ("the alive helper", "if (TavixEngine::Alive(m_Target) && !TavixEngine::Alive(m_Partner)) Hit();", None),
    ("a string field", "if (m_Label != nullptr && !m_Label) Say(m_Label);", None),
    ("a runtime object", "if (m_Any == nullptr) return;", None),
    ("identity of two references", "if (m_Partner == m_Target) return;", None),
    ("a type test", "if (dynamic_cast<Enemy*>(m_Any) != nullptr) return;", None),
    ("comments and texts", "// m_Target != nullptr\n    Say(\"m_Target == nullptr\");", None),
    ("marked as meant", "if (m_Target == nullptr) // raw null test: null and dead differ here\n        return;", None),
]


def run_check(files):
    """Writes the files into a fresh tree and runs the check on it; (exit code, output lines)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True,
                                check=False)
        return result.returncode, result.stdout.splitlines()


class AliveCheckTest(unittest.TestCase):
    def test_cases(self):
        for name, body, reported in CASES:
            with self.subTest(name):
                source = "namespace game {\nvoid Enemy::Update()\n{\n    " + body + "\n}\n}\n"
                files = dict(API, **{"game/Enemy.cpp": source})
                code, lines = run_check(files)
                if reported is None:
                    self.assertEqual((code, lines), (0, []))
                else:
                    line = 4 + body[:body.find(reported.rstrip("()"))].count("\n")
                    self.assertEqual(code, 1)
                    self.assertEqual(lines, [f"game/Enemy.cpp:{line}: raw null test of the engine reference "
                                             f"'{reported}'; a destroyed object is not null here: test it with "
                                             f"TavixEngine::Alive"])

    def test_a_plain_flag_of_the_classs_own_header_is_no_engine_reference(self):
        files = dict(API)
        files["game/Group.h"] = "struct Group : TavixEngine::Component { TavixEngine::Component* selected = nullptr; };\n"
        files["game/Field.h"] = "struct Field : TavixEngine::Component { bool selected = false; void Hit(); };\n"
        files["game/Field.cpp"] = "void Field::Hit()\n{\n    if (!selected) return;\n}\n"
        files["game/Other.cpp"] = "void Other()\n{\n    if (group->selected) return;\n}\n"
        code, lines = run_check(files)
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["game/Other.cpp:3: raw null test of the engine reference 'selected'; a destroyed "
                                 "object is not null here: test it with TavixEngine::Alive"])

    def test_a_field_name_shared_with_a_plain_pointer_field_counts_only_with_its_engine_class(self):
        files = dict(API)
        files["game/Label.h"] = ("struct Label : TavixEngine::Component { TavixEngine::Component* text = nullptr; "
                                 "void Hit(); };\n")
        files["game/Label.cpp"] = "void Label::Hit()\n{\n    if (text == nullptr) return;\n}\n"
        files["game/Entry.h"] = "struct Entry { ravlex::String* text = nullptr; };\n"
        files["game/Entry.cpp"] = "void Say(Entry entry)\n{\n    Say(entry.text ? entry.text : nullptr);\n}\n"
        files["game/Param.cpp"] = "void Say(ravlex::String* text)\n{\n    if (text == nullptr) return;\n}\n"
        code, lines = run_check(files)
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["game/Label.cpp:3: raw null test of the engine reference 'text'; a destroyed "
                                 "object is not null here: test it with TavixEngine::Alive"])

    def test_every_script_folder_is_read(self):
        bad = "void F(TavixEngine::GameObject* target) { if (target == nullptr) return; }\n"
        folders = ["game/fight", "scripting/script", "tests/e2e/scripts", "tests/e2e/changed_scripts"]
        files = dict(API, **{f"{folder}/Probe.cpp": bad for folder in folders})
        files["tools/NotScript.cpp"] = bad
        code, lines = run_check(files)
        self.assertEqual(code, 1)
        self.assertEqual([line.split(":")[0] for line in lines], sorted(f"{folder}/Probe.cpp" for folder in folders))


if __name__ == "__main__":
    unittest.main()
