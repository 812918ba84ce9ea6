#!/usr/bin/env python3
"""kpdf's manual page and bash completion against what the tool itself knows: every command, every option its
argument parser takes (read from the sources) or its help shows, and every value the help lists for an option.
The manual must also render without a warning.
usage: manual_and_completion.py KPDF TOOL_SOURCE_DIR"""
import pathlib
import re
import shutil
import subprocess
import sys

kpdf, tool = sys.argv[1], pathlib.Path(sys.argv[2])
manual, completion = tool / "kpdf.1", tool / "kpdf.bash-completion"
failures = []


def fail(message):
    failures.append(message)


def run(arguments, **extra):
    return subprocess.run(arguments, capture_output=True, text=True, **extra)


# An option, or "--" alone (the end of the options).
OPTION = r"(?<![\w-])(--?[a-z][a-z0-9-]*|--(?![\w-]))"

# What the tool knows: its commands (Main.cpp) and the options each command's parser takes.
main = (tool / "Main.cpp").read_text()
commands = dict(re.findall(r'\{"(\w+)", kpdf::(\w+),', main))
# Words taken in place of a command (kpdf --help), and options every command takes (kpdf info --help).
command_words = set(commands) | set(re.findall(r'strcmp\(argv\[1\], "([^"]+)"\)', main))
global_options = set(re.findall(r'strcmp\(argv\[i\], "(-[^"]+)"\)', main))
sources = "\n".join(path.read_text() for path in sorted(tool.glob("*.cpp")))
options = {}
for command, function in commands.items():
    body = re.search(r"int %s\(int argc, char\*\* argv\) \{(.*?)\n\}" % function, sources, re.DOTALL)
    parser = body and re.search(r"Arguments arguments\((.*?)\);", body.group(1), re.DOTALL)
    if not parser:
        fail(f"no argument parser found for {command} ({function})")
        continue
    options[command] = set(re.findall(r'"(-[^"]*)"', parser.group(1)))

# What its help shows: the options of each command and the values listed for them ("--pdfa 1a|1b|2a|2b").
values = {}
for command in commands:
    shown = run([kpdf, command, "--help"])
    if shown.returncode != 0:
        fail(f"kpdf {command} --help exits with {shown.returncode}")
    options[command] = options.get(command, set()) | set(re.findall(OPTION, shown.stdout))
    for option, listed in re.findall(OPTION + r" ([a-z0-9.]+(?:\|[a-z0-9.-]+)+)", shown.stdout):
        values[(command, option)] = {value for value in listed.split("|") if re.fullmatch(r"[a-z0-9.-]+", value)}
overall = run([kpdf, "--help"]).stdout
for command in commands:
    if not re.search(r"^kpdf %s\b" % command, overall, re.MULTILINE):
        fail(f"kpdf --help does not show the command {command}")

# The manual: warnings of groff (and of man, when installed), a section per command, every option in it.
rendered = run(["groff", "-man", "-Tutf8", "-ww", "-z", str(manual)])
if rendered.returncode != 0 or rendered.stderr:
    fail("groff warns about the manual:\n" + rendered.stderr)
if shutil.which("man"):
    shown = run(["man", "--warnings", "-l", str(manual)], env={"MANWIDTH": "80", "PATH": "/usr/bin:/bin"})
    if shown.returncode != 0 or shown.stderr:
        fail("man warns about the manual:\n" + shown.stderr)
source = manual.read_text()
plain = re.sub(r"\\f[BIRP]|\\fP|\\\(.."+ r"|\\~", " ", source.replace("\\-", "-"))
sections = dict(re.findall(r'^\.S[HS] "?(\S+)[^\n]*\n(.*?)(?=^\.S[HS] |\Z)', plain, re.MULTILINE | re.DOTALL))
for command in commands:
    if not re.search(r"^\.B kpdf %s$" % command, plain, re.MULTILINE):
        fail(f"the manual's synopsis lacks kpdf {command}")
    text = sections.get(command)
    if text is None:
        fail(f"the manual has no section for {command}")
        continue
    described = set(re.findall(OPTION, text))
    for option in sorted(options.get(command, set()) - described):
        fail(f"the manual's {command} section does not describe {option}")
    for option in sorted(described - options.get(command, set())):
        fail(f"the manual's {command} section describes {option}, which kpdf {command} does not take")
    for (owner, option), listed in values.items():
        for value in sorted(listed) if owner == command else []:
            if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(value), text):
                fail(f"the manual does not name the value {value} of {command} {option}")
top_options = {word for word in command_words | global_options if word.startswith("-")}
for option in sorted(top_options - set(re.findall(OPTION, sections.get("OPTIONS", "")))):
    fail(f"the manual's OPTIONS section does not describe {option}")


# The completion, asked as bash asks it.
def complete(*words):
    script = (f"source {completion}\n"
              f"COMP_WORDS=(kpdf {' '.join(repr(word) for word in words)})\n"
              f"COMP_CWORD={len(words)}\n"
              "function=$(complete -p kpdf | sed -n 's/.*-F \\([^ ]*\\).*/\\1/p')\n"
              "\"$function\" kpdf \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
    answer = run(["bash", "--norc", "--noprofile", "-c", script])
    if answer.returncode != 0 or answer.stderr:
        fail(f"the completion of {' '.join(words)!r} fails: {answer.stderr}")
    return set(answer.stdout.split())


for word in sorted(command_words - complete("")):
    fail(f"the completion does not offer the command word {word}")
for command in commands:
    known = options.get(command, set()) | global_options
    offered = complete(command, "-")
    for option in sorted(known - offered):
        fail(f"the completion does not offer kpdf {command} {option}")
    for option in sorted(offered - known):
        fail(f"the completion offers kpdf {command} {option}, which the tool does not take")
for (command, option), listed in sorted(values.items()):
    offered = complete(command, option, "")
    if offered != listed:
        fail(f"the completion of kpdf {command} {option} offers {sorted(offered)}, the help lists {sorted(listed)}")

for message in failures:
    print("FAIL: " + message, file=sys.stderr)
if failures:
    sys.exit(1)
counted = sum(len(known) for known in options.values())
print(f"kpdf manual and completion: {len(commands)} commands, {counted} options, {len(values)} value lists: ok")
