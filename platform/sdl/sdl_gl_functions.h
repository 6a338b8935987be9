/*
 * One list of OpenGL entry points drives both the declaration of a table of function pointers and
 * the code that fills it. The struct expands the list into members that start out null, and Load
 * expands the same list again to fetch an address for each of them. A caller makes a context
 * current, calls Load, and goes through the members only after it has returned true. HasExtension
 * uses two of those members itself, so it too has to wait for a successful Load. Because both
 * expansions share the list, a new function needs one new entry and no other change here.
 */
#ifndef PLATFORM_SDL_SDL_GL_FUNCTIONS_H
#define PLATFORM_SDL_SDL_GL_FUNCTIONS_H
/*
 * The OpenGL 3.3 core functions the graphics device calls, looked up
 * through SDL once a context is current.
 */
#include <GL/glcorearb.h>

// X receives the pointer type and the function's name without its gl prefix. For instance
// X(PFNGLCLEARPROC, Clear) turns into a member Clear of that type and into a lookup of "glClear".
// The entries have no separator between them, so whatever is passed as X must expand to complete
// declarations or statements. Type and name must belong together, since the cast in Load would
// accept a wrong pairing without a word from the compiler. Every entry is mandatory, as one null
// address makes Load fail; an optional function does not belong here. The order is the lookup
// order and so decides which missing name is reported.
#define SDLGL_FUNCTIONS(X)                                              \
    X(PFNGLGETERRORPROC, GetError)                                      \
    X(PFNGLGETSTRINGPROC, GetString)                                    \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                  \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                \
    X(PFNGLGETFLOATVPROC, GetFloatv)                                    \
    X(PFNGLENABLEPROC, Enable)                                          \
    X(PFNGLDISABLEPROC, Disable)                                        \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                    \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                    \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                    \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                  \
    X(PFNGLCULLFACEPROC, CullFace)                                      \
    X(PFNGLFRONTFACEPROC, FrontFace)                                    \
    X(PFNGLVIEWPORTPROC, Viewport)                                      \
    X(PFNGLSCISSORPROC, Scissor)                                        \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                  \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                  \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                              \
    X(PFNGLCLEARPROC, Clear)                                            \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                  \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                  \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                  \
    X(PFNGLFINISHPROC, Finish)                                          \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                          \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                            \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                  \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                            \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                            \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                          \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                          \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                    \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                    \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                  \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                            \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                  \
    X(PFNGLBUFFERDATAPROC, BufferData)                                  \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                            \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                  \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                        \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)        \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)      \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                          \
    X(PFNGLCREATESHADERPROC, CreateShader)                              \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                              \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                            \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                      \
    X(PFNGLDELETESHADERPROC, DeleteShader)                              \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                            \
    X(PFNGLATTACHSHADERPROC, AttachShader)                              \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                              \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                            \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                  \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                  \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                    \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                  \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                    \
    X(PFNGLUNIFORM2IPROC, Uniform2i)                                    \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                    \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                    \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                    \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                      \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                  \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)          \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                        \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                  \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                        \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)              \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)        \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)          \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                      \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                      \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)

// The anisotropic filtering extension's names (core only from 4.6).
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY
#define GL_MAX_TEXTURE_MAX_ANISOTROPY 0x84FF
#endif

// A plain table that owns neither the context nor the addresses in it. The addresses were obtained
// for the context current during Load, so Load belongs after context creation and has to run again
// if a different context takes over. After a failed Load the table can be partly filled, which
// means one non-null member says nothing about the others.
struct GlFunctions {
// The semicolon sits inside the macro because the list supplies none. Starting at null gives an
// unloaded table a defined state, although calling through such a member is still undefined
// behaviour.
#define SDLGL_DECLARE(type, name) type name = nullptr;
    // Since the members come from the list, using a function that is not in it fails at compile
    // time instead of turning up as a null pointer at run time.
    SDLGL_FUNCTIONS(SDLGL_DECLARE)
#undef SDLGL_DECLARE

    // Looks every function up in the current context; false (naming the
    // first one missing in *missing) when one is not there.
    bool Load(const char** missing);
    // True when the current context offers the extension.
    bool HasExtension(const char* name) const;
};

#endif
