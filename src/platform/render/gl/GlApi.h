// The GL ES 3.0 entry points the renderer uses, loaded at run time through the window
// system's loader (SDL_GL_GetProcAddress), so one binary runs on GL ES 3.0 and GL 3.3 core.
#pragma once
// Declares one function pointer per GL entry point, all generated from a single macro list. The
// list is expanded here for the declarations and again in GlApi.cpp for the definitions and the
// loading loop, so the three cannot drift apart. load() has to succeed, normally with a GL context
// current, before any pointer is called, as they all start out null. The define must stand before
// the include: at 0 it makes gl3.h supply its types, constants and PFN pointer types without
// declaring prototypes, so nothing here needs linking against a GL library.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <functional>
#include <string>

namespace sk::gl {

// Each row gives the pointer type and the GL name without its "gl" prefix. X(PFNGLCLEARPROC,
// Clear), for example, becomes an extern Clear, a definition set to nullptr, and a lookup of
// "glClear". To use another GL function, add a row; nothing else needs editing. Type and name must
// belong together, since load() casts the address without any check. Every row is required: one
// that the driver lacks makes load() fail, so list only functions found in both GL ES 3.0 and GL
// 3.3 core. Every row but the last needs its trailing backslash.
#define SK_GL_FUNCTIONS(X)                                   \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                   \
  X(PFNGLATTACHSHADERPROC, AttachShader)                     \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)         \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                         \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)               \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)             \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                       \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)               \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                           \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)               \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)           \
  X(PFNGLBUFFERDATAPROC, BufferData)                         \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                   \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus) \
  X(PFNGLCLEARPROC, Clear)                                   \
  X(PFNGLCLEARCOLORPROC, ClearColor)                         \
  X(PFNGLCOLORMASKPROC, ColorMask)                           \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                   \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                   \
  X(PFNGLCREATESHADERPROC, CreateShader)                     \
  X(PFNGLCULLFACEPROC, CullFace)                             \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                   \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)         \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                   \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)       \
  X(PFNGLDELETESHADERPROC, DeleteShader)                     \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                 \
  X(PFNGLDETACHSHADERPROC, DetachShader)                     \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)         \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                           \
  X(PFNGLDEPTHMASKPROC, DepthMask)                           \
  X(PFNGLDISABLEPROC, Disable)                               \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray) \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                         \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                     \
  X(PFNGLENABLEPROC, Enable)                                 \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
  X(PFNGLFINISHPROC, Finish)                                 \
  X(PFNGLFLUSHPROC, Flush)                                   \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) \
  X(PFNGLFRONTFACEPROC, FrontFace)                           \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                         \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)               \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)             \
  X(PFNGLGENTEXTURESPROC, GenTextures)                       \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)               \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                 \
  X(PFNGLGETERRORPROC, GetError)                             \
  X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)           \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                     \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)             \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                       \
  X(PFNGLGETSTRINGPROC, GetString)                           \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)         \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                       \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                       \
  X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                   \
  X(PFNGLREADPIXELSPROC, ReadPixels)                         \
  X(PFNGLRELEASESHADERCOMPILERPROC, ReleaseShaderCompiler)   \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)       \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                     \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                         \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                   \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                   \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                           \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                           \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                           \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                           \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                         \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                           \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                         \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)             \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)             \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                         \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                 \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)       \
  X(PFNGLVIEWPORTPROC, Viewport)

// extern keeps these as declarations, so many sources can include the header while GlApi.cpp holds
// the single definition of each pointer. The macro body brings its own semicolon, because the list
// puts nothing between its rows. Inside namespace sk a call reads gl::Clear(mask), the same as an
// ordinary function, but it goes through the pointer.
#define SK_GL_DECLARE(type, name) extern type name;
SK_GL_FUNCTIONS(SK_GL_DECLARE)
#undef SK_GL_DECLARE

// Loads every entry point; false (naming the first missing one in `err`) when any is absent.
bool load(const std::function<void*(const char*)>& getProc, std::string& err);
// True only once the latest load() has found every entry point; it turns false as soon as another
// load() begins.
bool loaded();

}  // namespace sk::gl
