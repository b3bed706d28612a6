/*
 * Declares scene-wide events such as opening, saving and rendering, and the call that attaches a
 * callback to one of them. Removal is inherited from MMessage.
 */
#ifndef MAYA_MSCENEMESSAGE_H
#define MAYA_MSCENEMESSAGE_H

#include <maya/MMessage.h>

class MSceneMessage : public MMessage {
public:
  enum Message {
    kSceneUpdate,
    kBeforeNew,
    kAfterNew,
    kBeforeImport,
    kAfterImport,
    kBeforeOpen,
    kAfterOpen,
    kBeforeFileRead,
    kAfterFileRead,
    kAfterSceneReadAndRecordEdits,
    kBeforeExport,
    kAfterExport,
    kBeforeSave,
    kAfterSave,
    kBeforeReference,
    kAfterReference,
    kBeforeRemoveReference,
    kAfterRemoveReference,
    kBeforeImportReference,
    kAfterImportReference,
    kBeforeExportReference,
    kAfterExportReference,
    kBeforeUnloadReference,
    kAfterUnloadReference,
    kBeforeSoftwareRender,
    kAfterSoftwareRender,
    kBeforeSoftwareFrameRender,
    kAfterSoftwareFrameRender,
    kSoftwareRenderInterrupted,
    kMayaInitialized,
    kMayaExiting,
    /* Marks the end of the list, so new messages go before it. */
    kLast
  };

  /* Keep the returned id, because removeCallback needs it. The clientData pointer has to stay
     valid for as long as the callback is registered. */
  static MCallbackId addCallback(Message message, MMessage::MBasicFunction func, void* clientData = nullptr,
                                 MStatus* status = nullptr);
};

#endif
