/*
 * Describes the GL entry points once, as two macro lists, and expands them wherever a declaration
 * or a lookup is needed for each function. The struct turns the lists into function pointers, and
 * loadGl turns the same lists into calls of the resolver. A caller makes its context current,
 * calls loadGl once with a resolver suited to that context, and from then on calls through gl(),
 * for example gl().Clear (mask). Until a load has succeeded the pointers are null, so no GL call
 * may come before it.
 */
#pragma once
// The OpenGL 3.2 core functions the sky renderer calls, loaded at run time through whatever
// resolves names in the caller's context (eglGetProcAddress offscreen, JUCE's extension
// lookup inside an OpenGLContext). Nothing here links a GL library.
#include <GL/glcorearb.h>

#include <functional>

namespace solvane::gpu
{
// Each row passes a pointer type and a function name without its "gl" prefix to the macro X. The
// row for Clear becomes the member PFNGLCLEARPROC Clear and the lookup of "glClear". A new
// function therefore needs just one new row, and it becomes required: a context without it makes
// loadGl fail. The type has to belong to the name, because the reinterpret_cast in loadGl hides a
// mismatch from the compiler. Every row but the last ends in a backslash, and the order of rows
// decides which absent function is reported first.
#define SOLVANE_GL_FUNCTIONS(X)                                                 \
    X (PFNGLGETERRORPROC, GetError)                                             \
    X (PFNGLGETSTRINGPROC, GetString)                                           \
    X (PFNGLGETINTEGERVPROC, GetIntegerv)                                       \
    X (PFNGLCREATEPROGRAMPROC, CreateProgram)                                   \
    X (PFNGLDELETEPROGRAMPROC, DeleteProgram)                                   \
    X (PFNGLCREATESHADERPROC, CreateShader)                                     \
    X (PFNGLDELETESHADERPROC, DeleteShader)                                     \
    X (PFNGLSHADERSOURCEPROC, ShaderSource)                                     \
    X (PFNGLCOMPILESHADERPROC, CompileShader)                                   \
    X (PFNGLGETSHADERIVPROC, GetShaderiv)                                       \
    X (PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                             \
    X (PFNGLATTACHSHADERPROC, AttachShader)                                     \
    X (PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                         \
    X (PFNGLLINKPROGRAMPROC, LinkProgram)                                       \
    X (PFNGLGETPROGRAMIVPROC, GetProgramiv)                                     \
    X (PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                           \
    X (PFNGLUSEPROGRAMPROC, UseProgram)                                         \
    X (PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                         \
    X (PFNGLUNIFORM1IPROC, Uniform1i)                                           \
    X (PFNGLUNIFORM1FPROC, Uniform1f)                                           \
    X (PFNGLUNIFORM2FPROC, Uniform2f)                                           \
    X (PFNGLUNIFORM3FPROC, Uniform3f)                                           \
    X (PFNGLUNIFORM4FPROC, Uniform4f)                                           \
    X (PFNGLUNIFORM4FVPROC, Uniform4fv)                                         \
    X (PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                             \
    X (PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                               \
    X (PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                               \
    X (PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                         \
    X (PFNGLGENBUFFERSPROC, GenBuffers)                                         \
    X (PFNGLBINDBUFFERPROC, BindBuffer)                                         \
    X (PFNGLBUFFERDATAPROC, BufferData)                                         \
    X (PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                   \
    X (PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)               \
    X (PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                       \
    X (PFNGLGENTEXTURESPROC, GenTextures)                                       \
    X (PFNGLBINDTEXTUREPROC, BindTexture)                                       \
    X (PFNGLDELETETEXTURESPROC, DeleteTextures)                                 \
    X (PFNGLTEXIMAGE2DPROC, TexImage2D)                                         \
    X (PFNGLTEXPARAMETERIPROC, TexParameteri)                                   \
    X (PFNGLACTIVETEXTUREPROC, ActiveTexture)                                   \
    X (PFNGLPIXELSTOREIPROC, PixelStorei)                                       \
    X (PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                 \
    X (PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                               \
    X (PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                               \
    X (PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                         \
    X (PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                     \
    X (PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                 \
    X (PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                             \
    X (PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                             \
    X (PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                       \
    X (PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                       \
    X (PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample) \
    X (PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)               \
    X (PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                               \
    X (PFNGLVIEWPORTPROC, Viewport)                                             \
    X (PFNGLENABLEPROC, Enable)                                                 \
    X (PFNGLDISABLEPROC, Disable)                                               \
    X (PFNGLBLENDFUNCPROC, BlendFunc)                                           \
    X (PFNGLDEPTHFUNCPROC, DepthFunc)                                           \
    X (PFNGLDEPTHMASKPROC, DepthMask)                                           \
    X (PFNGLCLEARCOLORPROC, ClearColor)                                         \
    X (PFNGLCLEARDEPTHPROC, ClearDepth)                                         \
    X (PFNGLCLEARPROC, Clear)                                                   \
    X (PFNGLDRAWARRAYSPROC, DrawArrays)                                         \
    X (PFNGLDRAWELEMENTSPROC, DrawElements)                                     \
    X (PFNGLREADPIXELSPROC, ReadPixels)                                         \
    X (PFNGLFINISHPROC, Finish)

// Functions that a context may lack without the sky failing (the timer queries).
#define SOLVANE_GL_OPTIONAL(X)                      \
    X (PFNGLGENQUERIESPROC, GenQueries)             \
    X (PFNGLDELETEQUERIESPROC, DeleteQueries)       \
    X (PFNGLBEGINQUERYPROC, BeginQuery)             \
    X (PFNGLENDQUERYPROC, EndQuery)                 \
    X (PFNGLGETQUERYOBJECTIVPROC, GetQueryObjectiv) \
    X (PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)

// The table is a plain value of pointers and one flag, so loadGl can fill a local one and publish
// it with a single assignment. It owns nothing: the pointers belong to the GL library, and no
// clean-up is needed when a context goes away.
struct Gl
{
// The semicolon is part of the macro because the lists put no separator between their rows. The
// null default makes a function that was never looked up distinguishable from a resolved one. The
// macro is undefined after use, so its name does not leak into files that include this header.
#define SOLVANE_GL_MEMBER(type, name) type name = nullptr;
    // Members from the first list are non-null once loaded is true. Those from the second may
    // still be null then, because loadGl stores what the resolver returns for them without a test;
    // code that uses the queries has to check the pointers, such as gl().GenQueries, before
    // calling them.
    SOLVANE_GL_FUNCTIONS (SOLVANE_GL_MEMBER)
    SOLVANE_GL_OPTIONAL (SOLVANE_GL_MEMBER)
#undef SOLVANE_GL_MEMBER
    bool loaded = false; // every required function was found
};

// The process's one table; the functions of a GL implementation do not depend on which of
// its contexts is current.
Gl& gl();

// Fills the table from the resolver; false (and the table left unloaded) when a required
// function is missing. `missing` names the first one that was.
bool loadGl (const std::function<void*(const char*)>& resolve, const char** missing = nullptr);
} // namespace solvane::gpu
