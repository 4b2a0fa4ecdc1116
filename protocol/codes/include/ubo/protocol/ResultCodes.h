#ifndef UBO_PROTOCOL_RESULTCODES_H
#define UBO_PROTOCOL_RESULTCODES_H
/*
 * Result codes: what a recorder answers a login or a request with, and what qvdvrsdk returns to its
 * callers; one numbering for both, so the SDK can hand a recorder's code on unchanged. 0 is success,
 * the errors run without a gap from DVR_ERR_NO_DATA to DVR_ERR_LOCKED.
 *
 * Plain C and in a folder of its own: qvdvrsdk.h, a C header, offers these names to its callers,
 * who see this header and nothing else of the protocol library.
 */

#define DVR_OK 0
#define DVR_ERR_NO_DATA 1000          /* nothing recorded in the asked range */
#define DVR_ERR_INVALID_ARG 1001      /* bad handle, pointer or argument */
#define DVR_ERR_CONNECT 1002          /* no route to the recorder, or connection refused */
#define DVR_ERR_TRANSFER 1003         /* the connection failed while talking */
#define DVR_ERR_PROTOCOL 1004         /* the peer does not speak this protocol (or a newer version) */
#define DVR_ERR_USER 1005             /* unknown user ID */
#define DVR_ERR_PASSWORD 1006         /* wrong password */
#define DVR_ERR_TOO_MANY_CLIENTS 1007 /* the recorder's client limit is reached */
#define DVR_ERR_TIMEOUT 1008          /* the recorder did not answer in time */
#define DVR_ERR_BACKUP_SESSION 1009   /* a backup session of another administrator is running */
#define DVR_ERR_REFUSED 1010          /* the recorder refuses the stream */
#define DVR_ERR_CLOSED 1011           /* the connection is closed, or closing */
#define DVR_ERR_NO_FRAME 1012         /* no frame arrived within the timeout */
#define DVR_ERR_NOT_SUPPORTED 1013    /* the recorder does not know this request */
#define DVR_ERR_NO_MEMORY 1014
#define DVR_ERR_NO_STREAM 1015   /* no stream is playing, or it was stopped while waiting */
#define DVR_ERR_STREAM_BUSY 1016 /* the recorder refuses the stream: it is in setup */
#define DVR_ERR_NO_RIGHT 1017    /* the account's group may not do this */
#define DVR_ERR_LOCKED 1018      /* the setup is locked by another client */

#endif /* UBO_PROTOCOL_RESULTCODES_H */
