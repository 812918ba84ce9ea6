#pragma once

namespace kpdf {

// Each subcommand takes the whole command line (argv[1] is its name) and returns the exit status.
int ImagesCommand(int argc, char** argv);
int InfoCommand(int argc, char** argv);
int RenderCommand(int argc, char** argv);
int MergeCommand(int argc, char** argv);
int SplitCommand(int argc, char** argv);
int AnnotsCommand(int argc, char** argv);
int RecompressCommand(int argc, char** argv);

} // namespace kpdf
