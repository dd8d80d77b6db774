/*
 * Checks how a shader text travels from the author's file to the text for the compiler: it is
 * cleaned, its form is recognised, header, constants and includes are joined to it, and log lines
 * are mapped back to the author's lines. The assembly tests set a text as the fragment stage,
 * assemble it, then read the ShaderStage record, the assembly buffer and the error text. Buffer
 * and error text belong to the class, not to one shader, so a result has to be checked or copied
 * before another assembly replaces it. Forms that register uniforms need a value buffer attached
 * first.
 */
#include "nimbar/render/shader/ShaderSource.h"

#include "render/shader/ShaderTestSupport.h"
#include "nimbar/render/shader/shShader.h"
#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Assembles `text` as the fragment stage of `shader`; the text must outlive the shader.
bool Assemble(shShader& shader, const char* text, const char* name = "test.fs") {
    shader.SetStageSource(SHADER_ID_Fragment, text, name);
    return shader.AssembleStage(SHADER_ID_Fragment);
}

} // namespace

// The line count is the number of newlines plus one, so "a\r\n\tb\tc\r\n" counts 3 although its
// last line is empty. Newlines survive even inside a removed block comment; if they went, each log
// line after the comment would map to the wrong place. Line comments stay, with their blanks
// squeezed out, because uniform attributes such as ATTR and MIN are written in them.
TEST(ShaderSource, CleaningDropsLayoutBlanksAndCommentsButKeepsLines) {
    struct Case {
        const char* in;
        const char* out;
        int lines;
    };
    // The list type is spelled out because a range-for cannot deduce it from nested braces. Blanks
    // are handled one character at a time rather than by token: the two blanks before "=" in the
    // fourth case leave one behind, and the blank before ";" stays.
    for (const Case& c : std::initializer_list<Case>{
             {"uniform float fSpeed; // ATTR=Speed, MIN=0", "uniform float fSpeed; //ATTR=Speed,MIN=0", 1},
             {"void mainImage( out vec4 fragColor, in vec2 fragCoord )", kShadertoyMainImage, 1},
             {"a\r\n\tb\tc\r\n", "a\nb c\n", 3},
             {"    x  =  1 ;", "x =1 ;", 1},
             {"a/* b\nc */d", "a\nd", 2},
             {"x // c /* y\nz */ w", "x //c\n w", 2}, // a block comment starts inside a line comment
             {"//* not a block\nx", "//*notablock\nx", 2},
             {"f(a , b)", "f(a,b)", 1},
         }) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        // Cleaning rewrites the string in place and returns the line count, so this call has to
        // come before the comparison of the text.
        EXPECT_EQ(CleanShaderSource(text), c.lines);
        EXPECT_EQ(text, c.out);
    }
}

// The order of the checks matters because a text can fit several forms. The origin comes first:
// the same SHADER_HEADER text is EngineHeader from a file but PreAssembled when marked as such.
// The compact Shadertoy signature in the raw text beats fGlobalTime, even inside a block comment.
// A signature that matches only after cleaning, or with other parameter names, gives way to
// Bonzomatic and SHADER_RAW, whose texts bring their own main.
TEST(ShaderSource, RecognisesEachFormInItsOrder) {
    struct Case {
        const char* text;
        ShaderSourceOrigin origin;
        ShaderSourceFormat format;
    };
    using F = ShaderSourceFormat;
    using O = ShaderSourceOrigin;
    // The cases ending in None fix the limits of the signature match: vec4 and vec2 are required,
    // a parameter name cannot start with a digit, a third parameter is refused, and a signature
    // behind a line comment does not count.
    for (const Case& c : std::initializer_list<Case>{
             {"SHADER_HEADER\nvoid main(){}", O::LoadedFile, F::EngineHeader},
             {"SHADER_HEADER\nvoid main(){}", O::PreAssembled, F::PreAssembled},
             // Shadertoy's own template, blanks and all.
             {"void mainImage( out vec4 fragColor, in vec2 fragCoord )\n{}", O::LoadedFile, F::Shadertoy},
             {"void mainImage(out vec4 fragColor,in vec2 fragCoord){}", O::Embedded, F::Shadertoy},
             // Still recognised where it was before: the raw text has it.
             {"/*void mainImage(out vec4 fragColor,in vec2 fragCoord)*/ uniform float fGlobalTime;", O::LoadedFile,
              F::Shadertoy},
             {"#version 410 core\nuniform float fGlobalTime; // in seconds\n", O::LoadedFile, F::Bonzomatic},
             {"SHADER_RAW\nvoid main(){}", O::LoadedFile, F::Raw},
             // The template inside a text of another form, called from that text's own main.
             {"#version 410 core\nuniform float fGlobalTime;\nout vec4 c;\n"
              "void mainImage( out vec4 fragColor, in vec2 fragCoord ) {}\nvoid main() { mainImage(c, vec2(0)); }",
              O::LoadedFile, F::Bonzomatic},
             {"SHADER_RAW\nout vec4 c;\n"
              "void mainImage( out vec4 fragColor, in vec2 fragCoord ) {}\nvoid main() { mainImage(c, vec2(0)); }",
              O::LoadedFile, F::Raw},
             {"SHADER_RAW\nout vec4 c;\n"
              "void mainImage(out vec4 o, vec2 u) {}\nvoid main() { mainImage(c, vec2(0)); }",
              O::LoadedFile, F::Raw},
             // Any parameter names, with or without `in`.
             {"void mainImage( out vec4 o, in vec2 u )\n{}", O::LoadedFile, F::Shadertoy},
             {"void mainImage(out vec4 o,vec2 u){}", O::LoadedFile, F::Shadertoy},
             {"void mainImage(\tout  vec4 fragColor,  vec2 fragCoord ){}", O::LoadedFile, F::Shadertoy},
             {"void mainImage(out vec4 o_1, in vec2 _u){}", O::LoadedFile, F::Shadertoy},
             {"void mainImage(out vec3 o, vec2 u){}", O::LoadedFile, F::None},
             {"void mainImage(out vec4 o, in vec3 u){}", O::LoadedFile, F::None},
             {"void mainImage(out vec4 1o, vec2 u){}", O::LoadedFile, F::None},
             {"void mainImage(out vec4 o, vec2 u, float t){}", O::LoadedFile, F::None},
             {"// void mainImage(out vec4 o, vec2 u)\nvoid main() {}", O::LoadedFile, F::None},
             {"void main() {}", O::LoadedFile, F::None},
         }) {
        SCOPED_TRACE(c.text);
        std::string cleaned = c.text;
        // Recognition takes both versions of the text, so only a copy is cleaned and c.text stays
        // raw.
        CleanShaderSource(cleaned);
        EXPECT_EQ(RecognizeShaderSource(c.text, c.origin, cleaned), c.format);
    }
}

// GLSL wants #extension ahead of other code, so the directive has to move in front of the uniform
// declarations that the header adds.
TEST(ShaderSource, LeadingDirectivesMoveIntoTheHeaderBeforeTheDeclarations) {
    shShader shader;
    ASSERT_TRUE(Assemble(shader, "SHADER_HEADER\n#extension GL_EXT_foo : enable\n\nvoid main(){}"));
    const ShaderStage& stage = shader.GetStage(SHADER_ID_Fragment);
    EXPECT_EQ(stage.format, ShaderSourceFormat::EngineHeader);
    EXPECT_EQ(stage.skippedLines, 2);
    EXPECT_EQ(stage.headerLines, 5);
    EXPECT_EQ(shShader::GetAssemblyBuffer(), "#version 450 core\n#define VELTRIONS\n#extension GL_EXT_foo : enable\n"
                                             "uniform vec2 iResolution;\nuniform float iTime;\n\nvoid main(){}");
}

// A #define or #if ends the run of directives that move into the header. Only the marker line is
// skipped then, and the rest follows the header unchanged.
TEST(ShaderSource, DefinesAndConditionalsStayInTheBody) {
    for (const char* text : {"SHADER_HEADER\n#define X 1\nvoid main(){}", "SHADER_HEADER\n#if 1\n#endif\n"}) {
        SCOPED_TRACE(text);
        shShader shader;
        // Adds the FULL_DEMO line to the header, which brings headerLines from 4 to 5.
        shader.fullDemo = true;
        ASSERT_TRUE(Assemble(shader, text));
        const std::string expectedHeader = "#version 450 core\n#define VELTRIONS\n#define FULL_DEMO\n"
                                           "uniform vec2 iResolution;\nuniform float iTime;\n";
        // "SHADER_HEADER" has 13 characters and its newline is the 14th, so text + 14 is the body
        // without the marker line.
        EXPECT_EQ(shShader::GetAssemblyBuffer(), expectedHeader + (text + 14));
        EXPECT_EQ(shader.GetStage(SHADER_ID_Fragment).skippedLines, 1);
        EXPECT_EQ(shader.GetStage(SHADER_ID_Fragment).headerLines, 5);
    }
}

// Constants count as header lines: 4 of the plain engine header plus 2 make 6. They appear in the
// order in which they were set, after the uniform declarations. If headerLines left them out, log
// lines would be off by the number of constants.
TEST(ShaderSource, ConstantLinesFollowTheHeader) {
    shShader shader;
    shader.SetConstInt("ALPHA_CHANNEL", 2);
    shader.SetConstBool("USE_FOG", false);
    ASSERT_TRUE(Assemble(shader, "SHADER_HEADER\nvoid main(){}"));
    EXPECT_EQ(shader.GetStage(SHADER_ID_Fragment).headerLines, 6);
    EXPECT_NE(shShader::GetAssemblyBuffer().find(
                  "uniform float iTime;\nconst int ALPHA_CHANNEL = 2;\nconst bool USE_FOG = false;\nvoid main(){}"),
              std::string::npos);
}

// The exact template signature is overwritten where it stands, so no line is added to the body or
// taken from it.
TEST(ShaderSource, ShadertoyMainImageBecomesMainInPlace) {
    static const char* kText = "void mainImage( out vec4 fragColor, in vec2 fragCoord )\n{ fragColor = vec4(1); }";
    ValueBufferOwner owner;
    shShader shader;
    // This form registers its uniforms during assembly, and registration fails without a value
    // buffer. The owner is declared before the shader so that its words outlive the shader that
    // points at them.
    owner.Attach(shader);
    ASSERT_TRUE(Assemble(shader, kText));
    // A copy, not a reference: the buffer is shared by all shaders and the second AssembleStage
    // below writes it again.
    const std::string first = shShader::GetAssemblyBuffer();
    // The cleaned signature is 52 characters long and "void main()" takes 11 of them, so 41 blanks
    // fill the rest. Code that follows on the same line keeps its column in the cleaned text.
    const std::string body = "void main()" + std::string(52 - 11, ' ') + "\n{ fragColor=vec4(1); }";
    EXPECT_EQ(first.substr(first.size() - body.size()), body) << "columns stay where they were";
    EXPECT_EQ(shader.GetStage(SHADER_ID_Fragment).headerLines, 14);
    // Assembly works on its own copy of the text. Were the replacement done in the source, the
    // second build would no longer find the signature to recognise.
    EXPECT_STREQ(shader.GetStage(SHADER_ID_Fragment).source, kText) << "the stage's own text is untouched";
    ASSERT_TRUE(shader.AssembleStage(SHADER_ID_Fragment));
    EXPECT_EQ(shShader::GetAssemblyBuffer(), first) << "a second build gives the same text";
    for (const char* name : {"iTimeDelta", "iFrame", "iFrameRate", "iMouse", "iChannel0", "iChannel3"})
        EXPECT_GE(shader.FindUniform(name), 0) << name;
    // The semantic of a channel is UniformSemantic_Texture0 plus the channel number.
    EXPECT_EQ(shader.GetUniforms()[size_t(shader.FindUniform("iChannel2"))].semantic, UniformSemantic_Texture0 + 2);
}

// A signature that differs from the template, by its names or just by a missing "in", is left as
// it is, and a main that calls it is appended. Added at the end, it moves no line of the author's
// text.
TEST(ShaderSource, AMainImageOfOtherNamesIsCalledFromAMainAfterTheLastLine) {
    struct Case {
        const char* text;
        const char* body;
    };
    // The first text has no newline at its end and gets one before the appended main; the second
    // already has one and gets no other. Without the separation, a text ending in a line comment
    // would swallow the new main.
    for (const Case& c : {Case{"void mainImage( out vec4 o, vec2 u )\n{ o = vec4(u, 0, 1); }",
                               "void mainImage(out vec4 o,vec2 u)\n{ o=vec4(u,0,1); }\n"},
                          Case{"void mainImage(out vec4 fragColor, vec2 fragCoord)\n{}\n",
                               "void mainImage(out vec4 fragColor,vec2 fragCoord)\n{}\n"}}) {
        SCOPED_TRACE(c.text);
        ValueBufferOwner owner;
        shShader shader;
        owner.Attach(shader);
        ASSERT_TRUE(Assemble(shader, c.text));
        const std::string body = c.body + std::string("void main(){mainImage(fragColor,fragCoord);}");
        const std::string& buffer = shShader::GetAssemblyBuffer();
        // Guards the subtraction below: with a shorter buffer the unsigned difference would wrap
        // and substr would throw.
        ASSERT_GE(buffer.size(), body.size());
        EXPECT_EQ(buffer.substr(buffer.size() - body.size()), body) << "the function and its lines stay as they are";
        EXPECT_EQ(shader.GetStage(SHADER_ID_Fragment).headerLines, 14);
    }
}

// The header supplies its own #version and GLSL allows only one, so the author's line is disabled
// by writing "//" over its first two characters. It is not deleted, so line numbers and line
// length stay the same.
TEST(ShaderSource, BonzomaticVersionLineBecomesAComment) {
    ValueBufferOwner owner;
    shShader shader;
    owner.Attach(shader);
    ASSERT_TRUE(Assemble(shader, "#version 410 core\nuniform float fGlobalTime;\nvoid main(){}"));
    EXPECT_EQ(shShader::GetAssemblyBuffer(),
              "#version 450 core\n#define VELTRIONS\n//ersion 410 core\nuniform float fGlobalTime;\nvoid main(){}");
    EXPECT_EQ(shader.GetStage(SHADER_ID_Fragment).headerLines, 2);
    // The text declares only fGlobalTime; the other names are registered by the form itself.
    for (const char* name : {"fGlobalTime", "v2Resolution", "texNoise", "texTex4", "texChecker"})
        EXPECT_GE(shader.FindUniform(name), 0) << name;
}

// Neither form is cleaned, which the double blank in "void  main" shows.
TEST(ShaderSource, RawAndPreAssembledTextsPassUnchanged) {
    shShader raw;
    ASSERT_TRUE(Assemble(raw, "SHADER_RAW\nvoid  main() {}"));
    EXPECT_EQ(shShader::GetAssemblyBuffer(), "#version 450 core\n#define VELTRIONS\n\nvoid  main() {}");

    shShader ready;
    ready.SetConstInt("N", 1); // no constant lines for finished text
    ready.SetStageSource(SHADER_ID_Fragment, "#version 450 core\nvoid  main() {}", "ready.fs");
    // Assembly reads the origin set here, so the mark has to be made before AssembleStage. Without
    // it this text would match no form and fail.
    ready.MarkStagePreAssembled(SHADER_ID_Fragment);
    ASSERT_TRUE(ready.AssembleStage(SHADER_ID_Fragment));
    EXPECT_EQ(shShader::GetAssemblyBuffer(), "#version 450 core\nvoid  main() {}");
    // No header is put in front, so compiled lines and the text's own lines are the same.
    EXPECT_EQ(ready.GetStage(SHADER_ID_Fragment).headerLines, 0);
}

// A lone SHADER_RAW, with nothing behind the marker, ends in the same error as a text without any
// known form.
TEST(ShaderSource, UnknownFormsAndAnEmptyRawTextFail) {
    for (const char* text : {"SHADER_RAW", "void main() {}"}) {
        SCOPED_TRACE(text);
        shShader shader;
        EXPECT_FALSE(Assemble(shader, text));
        EXPECT_NE(shShader::GetErrorText().find(
                      "ERROR: shader format unknown (not shadertoy, bonzomatic or veltrions shader).\n"),
                  std::string::npos);
    }
}

// The included text goes in front of the directive, whose first two characters become "//". The
// directive then no longer acts but still marks the place in the assembled text.
TEST(ShaderSource, IncludesExpandInFrontOfTheirCommentedLine) {
    shShader shader;
    ASSERT_TRUE(Assemble(shader, "SHADER_HEADER\nA;\n#include \"shader/test/assembly/two_lines.glsl\"\nB;\n"));
    const std::string& buffer = shShader::GetAssemblyBuffer();
    EXPECT_NE(buffer.find("iTime;\nA;\nx;\ny;\n//nclude \"shader/test/assembly/two_lines.glsl\"\nB;\n"),
              std::string::npos)
        << buffer;
    const ShaderStage& stage = shader.GetStage(SHADER_ID_Fragment);
    ASSERT_EQ(stage.includes.size(), 1u);
    EXPECT_EQ(stage.includes[0].name, "shader/test/assembly/two_lines.glsl");
    EXPECT_EQ(stage.includes[0].path, FileSystem::Get().ResolveDataPath("shader/test/assembly/two_lines.glsl"));
    EXPECT_EQ(stage.includes[0].firstLine, 1);
    // The directive, now a comment, stands on that third line. The include thus takes 3 lines
    // where the author has 1, and lines after it shift by 2.
    EXPECT_EQ(stage.includes[0].lineCount, 3) << "x, y and the empty line after the last newline";
}

// Assembly returns false for the missing file but still fills the buffer. The directive that could
// not be resolved stays uncommented, unlike one that was expanded.
TEST(ShaderSource, IncludesDoNotNestAndMissingOnesAreReportedInPlace) {
    shShader shader;
    EXPECT_FALSE(Assemble(shader, "SHADER_HEADER\n#include \"shader/test/assembly/nested.glsl\"\n"
                                  "#include \"shader/test/assembly/missing.glsl\"\nvoid main(){}"));
    const std::string& buffer = shShader::GetAssemblyBuffer();
    EXPECT_NE(buffer.find("#include \"shader/test/assembly/two_lines.glsl\"\nz;\n//nclude"), std::string::npos)
        << "an include line inside an included file stays as it is\n"
        << buffer;
    EXPECT_NE(buffer.find("\n#include \"shader/test/assembly/missing.glsl\"\n"), std::string::npos);
    EXPECT_NE(shShader::GetErrorText().find(
                  "ERROR: included file shader/test/assembly/missing.glsl not found or empty\n"),
              std::string::npos);
}

// The example of an include between two lines: A on line 2, the two included
// lines x and y, B on line 4 of the author's file.
class ShaderLogMapping : public testing::TestWithParam<const char*> {};

// Runs once for each included file. The log formatter rewrites the string in place, using only the
// stage record that assembly left behind.
TEST_P(ShaderLogMapping, NamesTheAuthorsFileAndLineInBothLogForms) {
    const std::string text = std::string("SHADER_HEADER\nA;\n#include \"") + GetParam() + "\"\nB;\nvoid main(){}";
    shShader shader;
    ASSERT_TRUE(Assemble(shader, text.c_str()));
    const ShaderStage& stage = shader.GetStage(SHADER_ID_Fragment);
    // Compiled line of body line j (0-based): header lines + 1 + j. B is body line 4
    // after a three-line include, 3 after a two-line one.
    const int a = stage.headerLines + 1, x = a + 1, y = a + 2, b = a + 1 + stage.includes.at(0).lineCount;
    const std::string marker = "    \xEF\x84\x98 ";
    const std::string name = std::string("[") + GetParam() + "] ";

    // The input also carries an empty line, a carriage return and a line without a number. The
    // first two vanish, the third passes unchanged, and the newline at the end of the log is
    // dropped.
    std::string log = "0(" + std::to_string(a) + ") : error C1008: undefined variable \"A\"\n\n0(" +
                      std::to_string(x) + ") : error C1008: undefined variable \"x\"\r\n0(" + std::to_string(y) +
                      ") : error C1008: undefined variable \"y\"\n0(" + std::to_string(b) +
                      ") : error C1008: undefined variable \"B\"\nlink: other text\n";
    FormatShaderLog(shader.GetStage(SHADER_ID_Fragment), log);
    EXPECT_EQ(log, marker + "Line 2 : error C1008: undefined variable \"A\"\n" + marker + name +
                       "Line 1 : error C1008: undefined variable \"x\"\n" + marker + name +
                       "Line 2 : error C1008: undefined variable \"y\"\n" + marker +
                       "Line 4 : error C1008: undefined variable \"B\"\nlink: other text");

    // In this form a column follows the line number in brackets. It is left out of the result.
    std::string mesa = "0:" + std::to_string(a) + "(1): error: `A' undeclared\n0:" + std::to_string(x) +
                       "(12): error: `x' undeclared\n0:" + std::to_string(y) + "(1): error: `y' undeclared\n0:" +
                       std::to_string(b) + "(3): warning: `B' unused\n";
    FormatShaderLog(shader.GetStage(SHADER_ID_Fragment), mesa);
    EXPECT_EQ(mesa, marker + "Line 2: error: `A' undeclared\n" + marker + name + "Line 1: error: `x' undeclared\n" +
                        marker + name + "Line 2: error: `y' undeclared\n" + marker + "Line 4: warning: `B' unused");
}

// The two files differ in lineCount, 3 against 2, so a mapping that assumes a fixed size for an
// include fails in one of the runs.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutTrailingNewline, ShaderLogMapping,
                         testing::Values("shader/test/assembly/two_lines.glsl",
                                         "shader/test/assembly/two_lines_no_newline.glsl"));

// Line numbers that the compiled text does not have: what a #line directive asks
// for (Mesa prints it as given), huge or negative ones. They must not wrap around
// into a plausible line, nor overflow on the way.
TEST(ShaderSource, LogLinesOutsideTheCompiledTextStayAsTheLogGaveThem) {
    // The stage is filled by hand, without assembly, so that the limits are known exactly.
    ShaderStage stage;
    stage.headerLines = 3;
    stage.skippedLines = 2;
    stage.includes.push_back({"inc.glsl", "shader/inc.glsl", 1, 2});
    // The number of lines here is the upper limit: 8 is the last line that can be mapped and 9 is
    // already outside.
    stage.finalText = "a\nb\nc\nd\ne\nf\ng\nh"; // eight lines
    // The values lie on both sides of the range: 0 and negatives below it, 9 just above it, the
    // ends of a 32-bit int, and a 20-digit number that does not fit even 64 bits.
    for (const char* line : {"0:2147483647(1): error: `x' undeclared", "0:2147483646(1): error: `x' undeclared",
                             "0:99999999999999999999(1): error: `x' undeclared", "0:9(1): error: `x' undeclared",
                             "0(2147483647) : error C0000: x", "0(-2147483648) : error C0000: x",
                             "0(-5) : error C0000: x", "0(0) : error C0000: x"}) {
        SCOPED_TRACE(line);
        std::string log = line;
        FormatShaderLog(stage, log);
        EXPECT_EQ(log, line);
    }
    // The last compiled line still maps: body line 4, after the two-line include.
    std::string last = "0:8(1): error: `h' undeclared";
    FormatShaderLog(stage, last);
    EXPECT_EQ(last, "    \xEF\x84\x98 Line 6: error: `h' undeclared");
}

// The uniforms come from a JSON table beside the shader, found by adding ".json" to the stage's
// path. The text is passed in directly, so the path serves here to find the table.
TEST(ShaderSource, VariableTableRegistersItsUniforms) {
    ValueBufferOwner owner;
    shShader shader;
    owner.Attach(shader);
    shader.SetStageSource(SHADER_ID_Fragment, "#version 450 core\nvoid main(){}", "shader/test/json/good.fs");
    shader.MarkStagePreAssembled(SHADER_ID_Fragment);
    ASSERT_TRUE(shader.AssembleStage(SHADER_ID_Fragment)) << shShader::GetErrorText();

    const auto& uniforms = shader.GetUniforms();
    ASSERT_EQ(uniforms.size(), 5u);
    EXPECT_EQ(uniforms[0].name, "fSpeed");
    EXPECT_EQ(uniforms[0].attributeName, "Speed");
    EXPECT_EQ(uniforms[0].rangeMax, 10.0f);
    EXPECT_EQ(uniforms[1].type, UniformType_FloatArray);
    // An array has its element count in a word of its own, at countSlot in the value buffer.
    EXPECT_EQ(owner.words[size_t(uniforms[1].countSlot)], 8u);
    // This index counts from 1: the value 1 belongs to the entry at(0) of the constant lines.
    EXPECT_EQ(uniforms[2].constLineIndex, 1);
    EXPECT_EQ(shader.GetConstLines().at(0).text, "const int iCount = 0;\n");
    EXPECT_EQ(shader.GetViewportOutIndex(), 3);
    EXPECT_EQ(uniforms[4].semantic, UniformSemantic_Time);
    EXPECT_EQ(shShader::GetAssemblyBuffer(), "#version 450 core\nvoid main(){}") << "no constant lines added";
}

// A bad table, or a bad entry in one, is reported in the log and passed over. The expected number
// of messages shows whether the whole table was dropped (1) or its entries one by one (8).
TEST(ShaderSource, MalformedVariableTablesAreLoggedAndSkipped) {
    struct Case {
        const char* path;
        const char* logged;
        int skipped;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"shader/test/json/notjson.fs", "variable table skipped, not JSON", 1},
             {"shader/test/json/notarray.fs", "variable table skipped, not an array", 1},
             {"shader/test/json/members.fs", "skipped", 8},
         }) {
        SCOPED_TRACE(c.path);
        // The log is shared by the process. Without clearing it, messages of earlier cases would
        // be found too.
        Log::Get().Clear();
        ValueBufferOwner owner;
        shShader shader;
        owner.Attach(shader);
        shader.SetStageSource(SHADER_ID_Fragment, "#version 450 core\nvoid main(){}", c.path);
        shader.MarkStagePreAssembled(SHADER_ID_Fragment);
        // The result is not checked in this loop, because the members table makes assembly fail,
        // as the second part of the test expects.
        shader.AssembleStage(SHADER_ID_Fragment);
        const std::string log = Log::Get().GetText();
        EXPECT_EQ(CountOf(log, "[Shader] " + std::string(c.path) + ".json: "), c.skipped) << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    // Of the members, "ok" registers; "big" asks for more words than there are.
    ValueBufferOwner owner;
    shShader shader;
    owner.Attach(shader);
    shader.SetStageSource(SHADER_ID_Fragment, "#version 450 core\nvoid main(){}", "shader/test/json/members.fs");
    shader.MarkStagePreAssembled(SHADER_ID_Fragment);
    // An entry that does not fit the value buffer is more than a skipped entry: it fails the
    // assembly and goes to the error text. The uniform registered from the same table remains.
    EXPECT_FALSE(shader.AssembleStage(SHADER_ID_Fragment));
    ASSERT_EQ(shader.GetUniforms().size(), 1u);
    EXPECT_EQ(shader.GetUniforms()[0].name, "ok");
    EXPECT_NE(shShader::GetErrorText().find("ERROR: two many uniform variables with big (max 256 dword cumulated)"),
              std::string::npos);
}
